#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/PreviewPlayer.h"

namespace host {

// The preview device on Linux: libmpg123 decodes the file and libout123 plays it, on a thread
// that the player owns, from the start over again at the end of the file until it is closed.
// The calling thread never waits on the sound output for longer than the bound given at
// construction: an output that does not answer in time is left to its thread, which cleans up
// after itself whenever the output returns.
class Mpg123Player final : public PreviewPlayer {
public:
    // The non-zero answers of PlayPreview.
    static constexpr std::uint32_t kCannotOpenFile = 1;  // missing, unreadable or not a file
    static constexpr std::uint32_t kCannotDecode = 2;    // no MPEG audio could be decoded from it
    static constexpr std::uint32_t kNoOutput = kNoSoundOutput;  // no driver could be opened
    static constexpr std::uint32_t kOutputRefused = 4;   // the output refused the file's audio
    static constexpr std::uint32_t kOutputTimedOut = 5;  // the output did not answer in time

    // `drivers` are the libout123 output modules to try, in order; `device` is handed to them
    // (empty for each driver's default device, a file name for the file outputs); `openBound`
    // is the longest that PlayPreview and ClosePreview wait on the output.
    explicit Mpg123Player(std::vector<std::string> drivers = {"pulse", "alsa"},
                          std::string device = {},
                          std::chrono::milliseconds openBound = std::chrono::seconds(2));
    ~Mpg123Player() override;
    Mpg123Player(const Mpg123Player&) = delete;
    Mpg123Player& operator=(const Mpg123Player&) = delete;

    // Closes any running preview, then plays `FileName`, a Linux path used as it is (a "\" in it
    // belongs to a name), in a loop. Answers 0 once the output plays the file's first samples,
    // otherwise one of the codes above.
    std::uint32_t PlayPreview(const std::string& FileName) override;

    // Silences the output at once and ends the preview's thread; harmless when nothing plays.
    void ClosePreview() override;

private:
    // What a preview's thread and the player share; it lives as long as either of them needs it.
    struct Session;

    // The body of a preview's thread: it touches nothing of the player but `session`.
    static void Play(std::shared_ptr<Session> session, std::string nativePath, std::string drivers,
                     std::string device);

    // Stops the running preview and waits up to `wait` for its thread, which is otherwise left
    // to end on its own.
    void Release(std::chrono::milliseconds wait);

    std::string m_drivers;
    std::string m_device;
    std::chrono::milliseconds m_openBound;
    bool m_triesAlsa = false;
    std::shared_ptr<Session> m_session;
    std::thread m_worker;
};

}  // namespace host
