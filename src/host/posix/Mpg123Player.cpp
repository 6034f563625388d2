#include "host/posix/Mpg123Player.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <mpg123.h>
#include <out123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

namespace host {

struct Mpg123Player::Session {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::uint32_t> answer;  // once the preview plays (0) or has failed
    bool finished = false;                // once the thread has let go of the file and output
    std::atomic<bool> stop{false};        // the player no longer wants this preview

    void Answer(std::uint32_t code) {
        {
            std::lock_guard lock(mutex);
            answer = code;
        }
        changed.notify_all();
    }

    void Finish() {
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        changed.notify_all();
    }
};

namespace {

// The thread looks at the stop flag between chunks of this much sound, so a live output, which
// blocks while its buffer is full, is silenced at most one chunk after a close.
constexpr long kChunksPerSecond = 100;

struct AudioFormat {
    long rate = 0;
    int channels = 0;
    int encoding = 0;

    bool operator==(const AudioFormat&) const = default;
};

std::size_t ChunkBytes(const AudioFormat& format) {
    const long frames = format.rate / kChunksPerSecond > 0 ? format.rate / kChunksPerSecond : 1;
    return static_cast<std::size_t>(frames) * static_cast<std::size_t>(format.channels) *
           static_cast<std::size_t>(out123_encsize(format.encoding));
}

// Decodes one file from its start, and from its start again at its end, to signed 16-bit
// samples at the file's own rate and channels, which every output takes. Each pass opens the
// stream anew, so every pass gives exactly the samples of the first: a seek back to the first
// frame keeps the synthesis filter's state and changes the odd sample in its last bit.
class LoopingDecoder {
public:
    enum class Result { Audio, NewFormat, Failed };

    LoopingDecoder() = default;
    LoopingDecoder(const LoopingDecoder&) = delete;
    LoopingDecoder& operator=(const LoopingDecoder&) = delete;
    ~LoopingDecoder() {
        if (m_handle != nullptr) {
            mpg123_delete(m_handle);
        }
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }

    // Opens the file and parses it up to its first audio frame. Answers 0, kCannotOpenFile or
    // kCannotDecode.
    std::uint32_t Open(const std::string& nativePath) {
        // The descriptor, not the name, is read on every pass, so a file renamed over this one
        // while it plays does not change the preview. O_NONBLOCK keeps a FIFO of that name from
        // stalling the thread until it is refused below.
        m_fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        struct stat info {};
        if (m_fd < 0 || ::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            return Mpg123Player::kCannotOpenFile;
        }
        int error = MPG123_OK;
        m_handle = mpg123_new(nullptr, &error);
        if (m_handle == nullptr) {
            return Mpg123Player::kCannotDecode;
        }
        mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        mpg123_format_none(m_handle);
        const long* rates = nullptr;
        std::size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (std::size_t i = 0; i < rateCount; ++i) {
            mpg123_format(m_handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        }
        // Text or random bytes give no format: libmpg123 takes a frame header only where the
        // next frame's header follows it.
        if (!Rewind() || !ReadFormat()) {
            return Mpg123Player::kCannotDecode;
        }
        return 0;
    }

    const AudioFormat& Format() const { return m_format; }

    // Fills `chunk` with up to `bytes` bytes of the next samples. NewFormat means that the
    // stream changed its format (see Format()) and `chunk` holds what came before the change.
    Result Next(std::vector<unsigned char>& chunk, std::size_t bytes) {
        chunk.resize(bytes);
        for (;;) {
            std::size_t done = 0;
            const int status = mpg123_read(m_handle, chunk.data(), bytes, &done);
            if (status == MPG123_NEW_FORMAT) {
                const AudioFormat before = m_format;
                if (!ReadFormat()) {
                    return Result::Failed;
                }
                if (m_format != before) {
                    chunk.resize(done);
                    return Result::NewFormat;
                }
            } else if (status == MPG123_DONE && done == 0) {
                // A pass without audio would start over for ever.
                if (!m_passHasAudio || !Rewind()) {
                    return Result::Failed;
                }
                continue;
            } else if (status != MPG123_OK && status != MPG123_DONE) {
                return Result::Failed;
            }
            if (done > 0) {
                chunk.resize(done);
                m_passHasAudio = true;
                return Result::Audio;
            }
            if (status == MPG123_OK) {
                return Result::Failed;  // no progress, nothing to wait for
            }
        }
    }

private:
    bool Rewind() {
        mpg123_close(m_handle);
        m_passHasAudio = false;
        return ::lseek(m_fd, 0, SEEK_SET) == 0 && mpg123_open_fd(m_handle, m_fd) == MPG123_OK;
    }

    bool ReadFormat() {
        return mpg123_getformat(m_handle, &m_format.rate, &m_format.channels, &m_format.encoding) ==
               MPG123_OK;
    }

    int m_fd = -1;
    mpg123_handle* m_handle = nullptr;
    AudioFormat m_format;
    bool m_passHasAudio = false;
};

// Dropping first silences a live output at once; closing alone would play its buffer out.
struct OutputCloser {
    void operator()(out123_handle* output) const {
        out123_drop(output);
        out123_del(output);
    }
};
using Output = std::unique_ptr<out123_handle, OutputCloser>;

// Opens the first of the comma-separated `drivers` that works on `device`. Answers 0 or
// kNoOutput.
std::uint32_t OpenOutput(const std::string& drivers, const std::string& device, Output& output) {
    output.reset(out123_new());
    if (!output || drivers.empty()) {
        return Mpg123Player::kNoOutput;
    }
    out123_param_int(output.get(), OUT123_ADD_FLAGS, OUT123_QUIET);
    const char* const name = device.empty() ? nullptr : device.c_str();
    return out123_open(output.get(), drivers.c_str(), name) == 0 ? 0 : Mpg123Player::kNoOutput;
}

bool StartOutput(out123_handle* output, const AudioFormat& format) {
    return out123_start(output, format.rate, format.channels, format.encoding) == 0;
}

bool PlayChunk(out123_handle* output, std::vector<unsigned char>& chunk) {
    return chunk.empty() || out123_play(output, chunk.data(), chunk.size()) == chunk.size();
}

// libout123 unloads its ALSA module when a preview closes, and the ALSA library goes with it
// unless something else holds it. The library keeps the configuration it parses in a global, so
// every preview tried on ALSA would leave one parsed configuration behind; held for the life of
// the program, the library parses it once.
void HoldAlsaLibrary() {
    static void* const library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_NODELETE);
    static_cast<void>(library);
}

}  // namespace

Mpg123Player::Mpg123Player(std::vector<std::string> drivers, std::string device,
                           std::chrono::milliseconds openBound)
    : m_device(std::move(device)), m_openBound(openBound) {
    // libout123 tries a comma-separated list in order. An empty list stays empty, so the
    // library's own default list, which probes every module it has, is never used.
    for (const std::string& driver : drivers) {
        m_drivers += (m_drivers.empty() ? "" : ",") + driver;
    }
    m_triesAlsa = std::find(drivers.begin(), drivers.end(), "alsa") != drivers.end();
}

Mpg123Player::~Mpg123Player() {
    ClosePreview();
}

std::uint32_t Mpg123Player::PlayPreview(const std::string& FileName) {
    ClosePreview();
    // Loaded at the first preview, not at the player's making, so the window's start waits for
    // no sound library.
    if (m_triesAlsa) {
        HoldAlsaLibrary();
    }
    auto session = std::make_shared<Session>();
    try {
        m_worker = std::thread(&Mpg123Player::Play, session, FileName, m_drivers, m_device);
    } catch (const std::system_error&) {
        return kNoOutput;
    }
    m_session = session;

    std::optional<std::uint32_t> answer;
    {
        std::unique_lock lock(session->mutex);
        session->changed.wait_for(lock, m_openBound, [&] { return session->answer.has_value(); });
        answer = session->answer;
    }
    if (!answer) {
        // The output hangs; waiting any longer would hang the window with it.
        Release(std::chrono::milliseconds(0));
        return kOutputTimedOut;
    }
    if (*answer != 0) {
        ClosePreview();
    }
    return *answer;
}

void Mpg123Player::ClosePreview() {
    Release(m_openBound);
}

void Mpg123Player::Release(std::chrono::milliseconds wait) {
    if (!m_worker.joinable()) {
        return;
    }
    m_session->stop = true;
    bool finished = false;
    {
        std::unique_lock lock(m_session->mutex);
        finished = m_session->changed.wait_for(lock, wait, [&] { return m_session->finished; });
    }
    if (finished) {
        m_worker.join();
    } else {
        // The thread holds its own share of the session and ends when its output returns.
        m_worker.detach();
    }
    m_session.reset();
}

void Mpg123Player::Play(std::shared_ptr<Session> session, std::string nativePath,
                        std::string drivers, std::string device) {
    {
        LoopingDecoder decoder;
        Output output;
        std::vector<unsigned char> chunk;
        std::uint32_t code = decoder.Open(nativePath);
        std::size_t chunkBytes = ChunkBytes(decoder.Format());
        if (code == 0 && decoder.Next(chunk, chunkBytes) != LoopingDecoder::Result::Audio) {
            code = kCannotDecode;
        }
        if (code == 0) {
            code = OpenOutput(drivers, device, output);
        }
        if (code == 0 && !StartOutput(output.get(), decoder.Format())) {
            code = kOutputRefused;
        }
        // The output's open and start may take long: a preview that the player has given up on
        // meanwhile plays nothing.
        if (code == 0 && session->stop) {
            code = kOutputTimedOut;
        }
        if (code == 0 && !PlayChunk(output.get(), chunk)) {
            code = kOutputRefused;
        }
        session->Answer(code);

        while (code == 0 && !session->stop) {
            const LoopingDecoder::Result result = decoder.Next(chunk, chunkBytes);
            if (result == LoopingDecoder::Result::Failed || !PlayChunk(output.get(), chunk)) {
                break;
            }
            if (result == LoopingDecoder::Result::NewFormat) {
                chunkBytes = ChunkBytes(decoder.Format());
                out123_stop(output.get());
                if (!StartOutput(output.get(), decoder.Format())) {
                    break;
                }
            }
        }
    }
    session->Finish();
}

}  // namespace host
