#include "host/posix/Mpg123Player.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fakes/ID3Builder.h"
#include "fakes/ScratchFolder.h"

namespace {

using fakes::ScratchFolder;
using host::Mpg123Player;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// tests/data/tone.mp3: 0.4 s of a 440 Hz tone, mono, 22,050 Hz. Gapless decoding gives back the
// 8,820 samples that were encoded, as signed 16-bit samples on the raw file output.
const std::string kTone = GRVX3_TEST_DATA "/tone.mp3";
constexpr std::size_t kPassSamples = 8820;
constexpr std::size_t kPassBytes = kPassSamples * sizeof(std::int16_t);

std::uintmax_t SizeOf(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<std::int16_t> Samples(const std::string& rawFile) {
    const std::string bytes = ScratchFolder::Read(rawFile);
    std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
    std::copy_n(bytes.data(), samples.size() * sizeof(std::int16_t),
                reinterpret_cast<char*>(samples.data()));
    return samples;
}

// The preview played through libout123's raw file output, which writes the samples as fast as
// they are decoded.
class Mpg123PlayerTest : public ::testing::Test {
protected:
    // Closes the preview, checks that the output does not grow afterwards and answers how long
    // the close took. The output is a file, so it has stopped once ClosePreview has closed it.
    double CloseAndExpectSilence() {
        const auto start = Clock::now();
        player.ClosePreview();
        const double milliseconds = MillisecondsSince(start);
        const std::uintmax_t size = SizeOf(output);
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(SizeOf(output), size) << "the output grew after ClosePreview returned";
        return milliseconds;
    }

    // The output holds two passes or more of the tone, each the same as the first.
    void ExpectLoopsOfTheTone() {
        const std::vector<std::int16_t> samples = Samples(output);
        ASSERT_GE(samples.size(), 2 * kPassSamples);
        int peak = 0;
        int zeroCrossings = 0;
        for (std::size_t i = 0; i < kPassSamples; ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
            zeroCrossings += i > 0 && (samples[i - 1] < 0) != (samples[i] < 0);
        }
        EXPECT_GT(peak, 10000);
        EXPECT_NEAR(zeroCrossings, 2 * 176, 4) << "176 cycles of the tone in one pass";
        for (std::size_t i = kPassSamples; i < samples.size(); ++i) {
            if (samples[i] != samples[i % kPassSamples]) {
                ADD_FAILURE() << "pass " << i / kPassSamples + 1 << " differs from the first at"
                              << " sample " << i % kPassSamples;
                break;
            }
        }
    }

    ScratchFolder folder;
    const std::string output = folder.In("out.raw");
    Mpg123Player player{{"raw"}, output};
};

TEST_F(Mpg123PlayerTest, LoopsTheFileFromItsStartUntilClosed) {
    // A music file's path holds blanks, and a "\" that is part of a folder's name.
    std::filesystem::create_directory(folder.In("my\\music"));
    std::filesystem::copy_file(kTone, folder.In("my\\music/slot one.mus"));

    ASSERT_EQ(player.PlayPreview(folder.In("my\\music/slot one.mus")), 0u);
    ASSERT_TRUE(WaitUntil([&] { return SizeOf(output) > 3 * kPassBytes; }));
    CloseAndExpectSilence();
    ExpectLoopsOfTheTone();
}

TEST_F(Mpg123PlayerTest, APreviewClosesTheOneBeforeIt) {
    ASSERT_EQ(player.PlayPreview(kTone), 0u);
    ASSERT_TRUE(WaitUntil([&] { return SizeOf(output) > kPassBytes; }));
    // The second open of the raw output starts the file over; a first preview still playing
    // would go on writing into it.
    ASSERT_EQ(player.PlayPreview(kTone), 0u);
    ASSERT_TRUE(WaitUntil([&] { return SizeOf(output) > 3 * kPassBytes; }));
    CloseAndExpectSilence();
    ExpectLoopsOfTheTone();
}

TEST_F(Mpg123PlayerTest, ClosingStopsTheOutputAtOnceAndTheNextPreviewPlays) {
    player.ClosePreview();  // nothing open

    std::vector<double> closeMilliseconds;
    for (int run = 0; run < 20; ++run) {
        std::filesystem::remove(output);
        ASSERT_EQ(player.PlayPreview(kTone), 0u) << "run " << run;
        ASSERT_TRUE(WaitUntil([&] { return SizeOf(output) > 2 * kPassBytes; })) << "run " << run;
        closeMilliseconds.push_back(CloseAndExpectSilence());
    }
    player.ClosePreview();  // closed already

    std::sort(closeMilliseconds.begin(), closeMilliseconds.end());
    const double median = closeMilliseconds[closeMilliseconds.size() / 2];
    const double slowest = closeMilliseconds.back();
    std::cout << "ClosePreview to silence over 20 runs: median " << median << " ms, slowest "
              << slowest << " ms\n";
    RecordProperty("close_median_us", static_cast<int>(median * 1000));
    // Generous, so that a sanitizer build on a loaded machine passes; the real figure is far
    // lower.
    EXPECT_LT(slowest, 100.0);
}

TEST_F(Mpg123PlayerTest, FilesWithoutAudioAnswerNonZeroWithoutOpeningTheOutput) {
    const std::string tone = ScratchFolder::Read(kTone);
    std::mt19937 random(20240611);
    std::string noise(16384, '\0');
    for (char& byte : noise) {
        byte = static_cast<char>(random());
    }
    struct Case {
        const char* name;
        const char* bytes;  // nullptr: no file of that name
        std::size_t size;
        std::uint32_t code;
    };
    const std::string tagOnly = fakes::ID3v2Builder().Frame("TIT2", "Song").Padding(64).Build();
    const std::string readme = ScratchFolder::Read(GRVX3_TEST_DATA "/README.md");
    const Case cases[] = {
        {"missing.mus", nullptr, 0, Mpg123Player::kCannotOpenFile},
        {"empty.mus", "", 0, Mpg123Player::kCannotDecode},
        {"text.mus", readme.data(), readme.size(), Mpg123Player::kCannotDecode},
        {"noise.mus", noise.data(), noise.size(), Mpg123Player::kCannotDecode},
        {"tag-only.mus", tagOnly.data(), tagOnly.size(), Mpg123Player::kCannotDecode},
        // The first frame is the encoder's info frame, which holds no audio.
        {"info-frame.mus", tone.data(), 209, Mpg123Player::kCannotDecode},
    };
    for (const Case& test : cases) {
        const std::string path = folder.In(test.name);
        if (test.bytes != nullptr) {
            ScratchFolder::Put(path, std::string(test.bytes, test.size));
        }
        EXPECT_EQ(player.PlayPreview(path), test.code) << test.name;
    }
    ::mkdir(folder.In("folder.mus").c_str(), 0700);
    ::mkfifo(folder.In("fifo.mus").c_str(), 0600);
    EXPECT_EQ(player.PlayPreview(folder.In("folder.mus")), Mpg123Player::kCannotOpenFile);
    EXPECT_EQ(player.PlayPreview(folder.In("fifo.mus")), Mpg123Player::kCannotOpenFile);
    EXPECT_FALSE(ScratchFolder::Exists(output));

    // Nothing stayed open to refuse the next preview.
    ASSERT_EQ(player.PlayPreview(kTone), 0u);
    ASSERT_TRUE(WaitUntil([&] { return SizeOf(output) > 0; }));
    player.ClosePreview();
}

TEST(Mpg123PlayerOutputTest, AnOutputThatCannotOpenAnswersAtOnce) {
    const struct {
        std::vector<std::string> drivers;
        const char* name;
    } cases[] = {
        {{"no-such-driver"}, "unknown driver"},
        {{}, "no driver"},
        {{"no-such-driver", "not-this-either"}, "two unknown drivers"},
    };
    for (const auto& test : cases) {
        Mpg123Player player(test.drivers, {}, 2s);
        const auto start = Clock::now();
        EXPECT_EQ(player.PlayPreview(kTone), Mpg123Player::kNoOutput) << test.name;
        EXPECT_LT(MillisecondsSince(start), 1000.0) << test.name;
    }
}

TEST(Mpg123PlayerOutputTest, AFailedOutputIsClosedSoTheNextPreviewCanOpenIt) {
    ScratchFolder folder;
    const std::string output = folder.In("later/out.raw");  // its folder is missing at first
    Mpg123Player player({"raw"}, output);
    // The raw output opens, then fails to start when it cannot create its file.
    EXPECT_EQ(player.PlayPreview(kTone), Mpg123Player::kOutputRefused);

    std::filesystem::create_directory(folder.In("later"));
    ASSERT_EQ(player.PlayPreview(kTone), 0u);
    EXPECT_TRUE(WaitUntil([&] { return SizeOf(output) > 0; }));
    player.ClosePreview();
}

// Waits until every writer of the FIFO read through `reader` has closed it, reading and counting
// what they write. Answers false when that takes longer than `timeout`.
bool WaitForWritersToClose(int reader, std::size_t& received, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    char buffer[65536];
    while (Clock::now() < deadline) {
        pollfd ready{reader, POLLIN, 0};
        ::poll(&ready, 1, 50);
        const ssize_t count = ::read(reader, buffer, sizeof buffer);
        if (count == 0) {
            return true;
        }
        if (count > 0) {
            received += static_cast<std::size_t>(count);
        }
    }
    return false;
}

// An output that never answers is a FIFO that nobody reads: the raw output's open, or its
// writes once the FIFO is full, wait for a reader.
TEST(Mpg123PlayerOutputTest, AnOutputThatHangsInItsOpenIsLeftBehindAfterTheBound) {
    ScratchFolder folder;
    const std::string fifo = folder.In("stuck.raw");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        Mpg123Player player({"raw"}, fifo, 300ms);
        const auto start = Clock::now();
        EXPECT_EQ(player.PlayPreview(kTone), Mpg123Player::kOutputTimedOut);
        const double waited = MillisecondsSince(start);
        EXPECT_GE(waited, 290.0);
        EXPECT_LT(waited, 1500.0);
        player.ClosePreview();
    }
    // The player is gone; only now does the output's open return, and its thread must clean up
    // without it.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::size_t received = 0;
    EXPECT_TRUE(WaitForWritersToClose(reader, received, 5s)) << "the output was never closed";
    EXPECT_EQ(received, 0u) << "a preview given up on played";
    ::close(reader);
}

TEST(Mpg123PlayerOutputTest, AnOutputThatHangsWhilePlayingIsLeftBehindByTheClose) {
    ScratchFolder folder;
    const std::string fifo = folder.In("full.raw");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    {
        Mpg123Player player({"raw"}, fifo, 300ms);
        ASSERT_EQ(player.PlayPreview(kTone), 0u);
        // Full once what waits in it no longer grows.
        const auto queued = [&] {
            int bytes = 0;
            return ::ioctl(reader, FIONREAD, &bytes) == 0 ? bytes : -1;
        };
        ASSERT_TRUE(WaitUntil([&] {
            const int before = queued();
            std::this_thread::sleep_for(20ms);
            return before > 0 && queued() == before;
        })) << "the preview never filled the FIFO";
        const auto start = Clock::now();
        player.ClosePreview();
        const double waited = MillisecondsSince(start);
        EXPECT_GE(waited, 290.0);
        EXPECT_LT(waited, 1500.0);
    }
    std::size_t received = 0;
    EXPECT_TRUE(WaitForWritersToClose(reader, received, 5s)) << "the output was never closed";
    ::close(reader);
}

TEST(Mpg123PlayerOutputTest, NoSoundServerAndNoSoundCardIsToldApartFromABadFile) {
    // The desktop's drivers with no server to reach and an ALSA that knows no device. ctest runs
    // each test in a process of its own, so the sound libraries read these settings first here.
    ScratchFolder folder;
    ScratchFolder::Put(folder.In("asound.conf"), "");
    ScratchFolder::Put(folder.In("text.mus"), std::string(4000, 'x'));
    ::setenv("PULSE_SERVER", ("unix:" + folder.In("no-server")).c_str(), 1);
    ::setenv("ALSA_CONFIG_PATH", folder.In("asound.conf").c_str(), 1);
    Mpg123Player player;
    EXPECT_EQ(player.PlayPreview(kTone), host::kNoSoundOutput);
    // The file is read first: one that cannot be decoded says so, whatever the output.
    EXPECT_EQ(player.PlayPreview(folder.In("text.mus")), Mpg123Player::kCannotDecode);
    ::unsetenv("PULSE_SERVER");
    ::unsetenv("ALSA_CONFIG_PATH");
}

TEST(Mpg123PlayerOutputTest, TheDesktopDriversAnswerWithinTheBound) {
    // Without a sound server or sound card, as in CI, the drivers fail; with one, the tone
    // plays for a moment. Either way the answer comes within the bound.
    Mpg123Player player;
    const auto start = Clock::now();
    const std::uint32_t code = player.PlayPreview(kTone);
    EXPECT_LT(MillisecondsSince(start), 2500.0) << "answered " << code;
    std::this_thread::sleep_for(100ms);
    const auto closing = Clock::now();
    player.ClosePreview();
    EXPECT_LT(MillisecondsSince(closing), 2500.0);
    std::cout << "the desktop drivers answered " << code << "\n";
}

}  // namespace
