#include "host/win32/MciPlayer.h"

#include <windows.h>

#include <mmsystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/ScratchFolder.h"

namespace {

using fakes::ScratchFolder;
using host::MciPlayer;
using namespace std::chrono_literals;

// Error codes of the multimedia service, as a device answers them.
constexpr std::uint32_t kCannotOpen = MCIERR_CANNOT_LOAD_DRIVER;
constexpr std::uint32_t kNoSuchAlias = MCIERR_INVALID_DEVICE_NAME;

// The multimedia service as the player sees it: it records each command and answers by the
// command's first word.
struct ScriptedService {
    std::uint32_t openAnswer = 0;
    std::uint32_t playAnswer = 0;
    std::uint32_t closeAnswer = 0;
    std::vector<std::string> sent;

    MciPlayer::SendCommand Sender() {
        return [this](const std::string& command) {
            sent.push_back(command);
            const std::string verb = command.substr(0, command.find(' '));
            return verb == "open" ? openAnswer : verb == "play" ? playAnswer : closeAnswer;
        };
    }
};

const std::string kSlotFile = R"(C:\Program Files\Gravix 3\data\music\track 07.mus)";
const std::string kOpenSlotFile =
    R"(open "C:\Program Files\Gravix 3\data\music\track 07.mus" type MPEGVideo alias CURRFILE)";

struct PlayCase {
    const char* name;
    std::uint32_t openAnswer;
    std::uint32_t playAnswer;
    unsigned outputs = 1;  // the sound outputs the system counts
    std::uint32_t answer;  // what PlayPreview answers
    std::vector<std::string> sent;
};

void PrintTo(const PlayCase& c, std::ostream* out) {
    *out << c.name;
}

class MciPlayerCommandsTest : public ::testing::TestWithParam<PlayCase> {};

TEST_P(MciPlayerCommandsTest, PlayPreviewAnswersThePlayCommandsCodeOrThatNoOutputIsThere) {
    const PlayCase& c = GetParam();
    ScriptedService service{c.openAnswer, c.playAnswer, kNoSuchAlias, {}};
    MciPlayer player(service.Sender(), [&c] { return c.outputs; });

    EXPECT_EQ(player.PlayPreview(kSlotFile), c.answer);
    EXPECT_EQ(service.sent, c.sent);
}

const std::vector<std::string> kOpenAndPlay = {kOpenSlotFile, "play CURRFILE repeat"};
const std::vector<std::string> kOpenPlayAndClose = {kOpenSlotFile, "play CURRFILE repeat",
                                                    "close CURRFILE"};

INSTANTIATE_TEST_SUITE_P(
    Answers, MciPlayerCommandsTest,
    ::testing::Values(
        PlayCase{
            .name = "Plays", .openAnswer = 0, .playAnswer = 0, .answer = 0, .sent = kOpenAndPlay},
        // Nothing opened, so there is nothing to close.
        PlayCase{.name = "CannotOpen",
                 .openAnswer = kCannotOpen,
                 .playAnswer = kNoSuchAlias,
                 .answer = kNoSuchAlias,
                 .sent = kOpenAndPlay},
        // Opened but silent: closed again, so the next preview finds the alias free.
        PlayCase{.name = "OpensButCannotPlay",
                 .openAnswer = 0,
                 .playAnswer = MCIERR_INTERNAL,
                 .answer = MCIERR_INTERNAL,
                 .sent = kOpenPlayAndClose},
        // The alias is still taken by a device that plays: what plays is what the caller hears
        // about, and nothing is closed under it.
        PlayCase{.name = "AliasTaken",
                 .openAnswer = MCIERR_DUPLICATE_ALIAS,
                 .playAnswer = 0,
                 .answer = 0,
                 .sent = kOpenAndPlay},
        // Without a sound output the device fails with whatever its driver met (Wine's answers
        // are these two), and the machine is what the user is told of.
        PlayCase{.name = "NoOutputAtAll",
                 .openAnswer = MCIERR_INTERNAL,
                 .playAnswer = MCIERR_EXTENSION_NOT_FOUND,
                 .outputs = 0,
                 .answer = host::kNoSoundOutput,
                 .sent = kOpenAndPlay},
        PlayCase{.name = "NoOutputOpensButCannotPlay",
                 .openAnswer = 0,
                 .playAnswer = MCIERR_INTERNAL,
                 .outputs = 0,
                 .answer = host::kNoSoundOutput,
                 .sent = kOpenPlayAndClose},
        // The count is only asked about a failure: a device that plays anyway plays.
        PlayCase{.name = "NoOutputCountedButPlays",
                 .openAnswer = 0,
                 .playAnswer = 0,
                 .outputs = 0,
                 .answer = 0,
                 .sent = kOpenAndPlay},
        PlayCase{.name = "NoOutputTakesTheFormat",
                 .openAnswer = MCIERR_WAVE_OUTPUTSUNSUITABLE,
                 .playAnswer = kNoSuchAlias,
                 .answer = host::kNoSoundOutput,
                 .sent = kOpenAndPlay},
        PlayCase{.name = "NoOutputTakesTheFormatOnPlay",
                 .openAnswer = 0,
                 .playAnswer = MCIERR_WAVE_OUTPUTSUNSUITABLE,
                 .answer = host::kNoSoundOutput,
                 .sent = kOpenPlayAndClose}),
    [](const ::testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

TEST(MciPlayerTest, ThePathGoesBetweenTheQuotesAsItIs) {
    // Blanks, a drive root, non-ASCII bytes of the system code page and a UNC share.
    for (const std::string& path :
         {std::string(R"(C:\ My Music \song  .mp3)"), std::string("D:\\M\xFCsik\\l\xE4uft.mp3"),
          std::string(R"(\\server\share\a b.mp3)")}) {
        ScriptedService service;
        MciPlayer player(service.Sender());
        player.PlayPreview(path);
        ASSERT_FALSE(service.sent.empty());
        EXPECT_EQ(service.sent.front(), "open \"" + path + "\" type MPEGVideo alias CURRFILE");
    }
}

TEST(MciPlayerTest, ClosePreviewSendsOneCloseWhateverTheAnswer) {
    for (const std::uint32_t answer : {std::uint32_t{0}, kNoSuchAlias}) {
        ScriptedService service;
        service.closeAnswer = answer;
        MciPlayer player(service.Sender());
        player.ClosePreview();
        EXPECT_EQ(service.sent, std::vector<std::string>{"close CURRFILE"});
    }
}

// Fails the test, by ending the process with a message, when the code between its making and
// its end takes longer than `bound`: a multimedia call that hangs must not hang the suite.
class Watchdog {
public:
    Watchdog(std::string what, std::chrono::seconds bound)
        : m_thread([this, what = std::move(what), bound] {
              std::unique_lock lock(m_mutex);
              if (!m_changed.wait_for(lock, bound, [this] { return m_done; })) {
                  std::fprintf(stderr, "FAILED: %s did not return within %lld s\n", what.c_str(),
                               static_cast<long long>(bound.count()));
                  std::fflush(stderr);
                  TerminateProcess(GetCurrentProcess(), 3);
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    std::thread m_thread;
};

// The first open of a session may load the decoding framework and scan its plug-ins.
constexpr std::chrono::seconds kCallBound = 30s;

// A Windows path to a test file, with "\" between folders.
std::string WindowsPath(const std::string& path) {
    return std::filesystem::absolute(path).make_preferred().string();
}

// What the multimedia service tells about CURRFILE, asked past the player: "playing" while a
// preview runs, an error code once the alias is closed.
std::string ModeOfCurrFile() {
    Watchdog watchdog("status CURRFILE mode", kCallBound);
    char mode[64] = {};
    const MCIERROR error = mciSendStringA("status CURRFILE mode", mode, sizeof mode, nullptr);
    return error == 0 ? std::string(mode) : "error " + std::to_string(error);
}

// The player over the real multimedia service of the machine. The test's home holds an ALSA
// configuration that sends the sound nowhere, so the device plays without a sound card.
class MciPlayerLiveTest : public ::testing::Test {
protected:
    std::uint32_t Play(const std::string& path) {
        Watchdog watchdog("PlayPreview of " + path, kCallBound);
        return m_player.PlayPreview(path);
    }

    void Close() {
        Watchdog watchdog("ClosePreview", kCallBound);
        m_player.ClosePreview();
    }

    void TearDown() override { Close(); }

    ScratchFolder m_folder;
    const std::string m_tone = WindowsPath(GRVX3_TEST_DATA "/tone.mp3");
    MciPlayer m_player;
};

TEST_F(MciPlayerLiveTest, PlaysClosesAndPlaysAnotherFile) {
    ASSERT_EQ(Play(m_tone), 0u);
    EXPECT_EQ(ModeOfCurrFile(), "playing");
    // Longer than the 0.4 s of the tone: "repeat" keeps it going.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(ModeOfCurrFile(), "playing");
    Close();
    EXPECT_NE(ModeOfCurrFile(), "playing");

    const std::string other = WindowsPath(m_folder.In("another tone.mp3"));
    ScratchFolder::Put(other, ScratchFolder::Read(m_tone));
    ASSERT_EQ(Play(other), 0u) << "the alias is free again after a close";
    EXPECT_EQ(ModeOfCurrFile(), "playing");
}

TEST_F(MciPlayerLiveTest, AFileThatCannotPlayAnswersNonZeroAndFreesTheAlias) {
    const std::string text = WindowsPath(m_folder.In("not music.mp3"));
    ScratchFolder::Put(text, std::string(4000, 'x'));
    const std::string empty = WindowsPath(m_folder.In("empty.mp3"));
    ScratchFolder::Put(empty, "");
    for (const std::string& path : {WindowsPath(m_folder.In("missing.mp3")), text, empty}) {
        SCOPED_TRACE(path);
        EXPECT_NE(Play(path), 0u);
        EXPECT_NE(ModeOfCurrFile(), "playing");
        // After a failure, the window closes nothing; the next preview must still play.
        ASSERT_EQ(Play(m_tone), 0u);
        Close();
    }
}

TEST_F(MciPlayerLiveTest, ClosingWithNothingOpenIsQuiet) {
    Close();
    Close();
    EXPECT_NE(ModeOfCurrFile(), "playing");
}

// The player on a machine without any sound output: run by FreshPrefix.sh --no-sound in a prefix of
// its own whose audio driver is set to none, and skipped anywhere else.
TEST(MciPlayerNoOutputTest, EveryPreviewAnswersThatNoSoundOutputIsThere) {
    if (std::getenv("GRVX3_TEST_NO_SOUND_OUTPUT") == nullptr) {
        GTEST_SKIP() << "needs a prefix without sound output (FreshPrefix.sh --no-sound)";
    }
    ASSERT_EQ(::waveOutGetNumDevs(), 0u) << "the prefix still has a sound output";
    MciPlayer player;
    const std::string tone = WindowsPath(GRVX3_TEST_DATA "/tone.mp3");
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        {
            Watchdog watchdog("PlayPreview without a sound output", kCallBound);
            EXPECT_EQ(player.PlayPreview(tone), host::kNoSoundOutput);
        }
        EXPECT_NE(ModeOfCurrFile(), "playing");
    }
    Watchdog watchdog("ClosePreview", kCallBound);
    player.ClosePreview();
}

}  // namespace
