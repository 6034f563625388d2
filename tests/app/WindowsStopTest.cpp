// The Windows command-line program stopped by Ctrl-C in its console during a change or a restore
// of a large file: it removes its staged copy before it ends, and the slot keeps its old file
// unless the new one was already in place. The program runs in a console of its own, to which the
// test attaches only to send the event; Wine generates no other console event, so Ctrl-Break and
// the closing of the window take the same handler untried.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "core/Catalogue.h"
#include "fakes/Mp3Frames.h"
#include "fakes/TempGameFolder.h"
#include "host/FileSystem.h"

namespace {

using fakes::TempGameFolder;
using Clock = std::chrono::steady_clock;

constexpr int kSlot = 0;
constexpr std::size_t kLargeSize = 64u << 20;

// The folder of the running test, where the build puts the programs too.
std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string self(path, length);
    return self.substr(0, self.find_last_of("\\/") + 1);
}

// The command-line program, started in a new console with `arguments`.
class ConsoleProgram {
public:
    explicit ConsoleProgram(const std::string& arguments) {
        std::string line = "\"" + ProgramFolder() + GRVX3_CLI_NAME + "\" " + arguments;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        m_started = ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE,
                                     CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &m_process);
    }
    ConsoleProgram(const ConsoleProgram&) = delete;
    ConsoleProgram& operator=(const ConsoleProgram&) = delete;
    ~ConsoleProgram() {
        if (m_started) {
            ::TerminateProcess(m_process.hProcess, 1);
            ::CloseHandle(m_process.hThread);
            ::CloseHandle(m_process.hProcess);
        }
    }

    bool Started() const { return m_started; }
    bool EndsWithin(std::chrono::milliseconds bound) const {
        return ::WaitForSingleObject(m_process.hProcess, static_cast<DWORD>(bound.count())) ==
               WAIT_OBJECT_0;
    }

    // Ctrl-C in the program's console, as a user presses it there; this process, attached to the
    // console for the moment, ignores it. Answers the failing call's error, 0 once it is sent.
    DWORD PressCtrlC() const {
        ::FreeConsole();
        if (!::AttachConsole(m_process.dwProcessId)) {
            return ::GetLastError();
        }
        ::SetConsoleCtrlHandler(nullptr, TRUE);
        const DWORD error = ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) ? 0 : ::GetLastError();
        ::FreeConsole();
        // The event reaches this process on a thread of its own, perhaps after the call returned.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::SetConsoleCtrlHandler(nullptr, FALSE);
        return error;
    }

private:
    PROCESS_INFORMATION m_process{};
    bool m_started = false;
};

class WindowsStopTest : public ::testing::Test {
protected:
    void SetUp() override { TempGameFolder::Put(largeFile, large); }

    // The size of the slot's own staged copy, if there is one.
    std::optional<std::uintmax_t> StagedPart() const {
        for (const std::string& name : game.MusicFolderNames()) {
            if (name.rfind(stem + ".mus.", 0) == 0 && name.ends_with(host::kStagingSuffix)) {
                std::error_code gone;
                const auto size = std::filesystem::file_size(InMusic(name), gone);
                return gone ? std::nullopt : std::optional<std::uintmax_t>(size);
            }
        }
        return std::nullopt;
    }

    std::string InMusic(const std::string& name) const {
        return game.MusicDir() + fakes::kSeparator + name;
    }

    TempGameFolder game;
    TempGameFolder files;
    const std::string stem = core::StemOf(kSlot);
    const std::string stock = fakes::Mp3Audio('S', core::StockSizeOf(kSlot));
    const std::string large = fakes::Mp3Audio('L', kLargeSize);
    const std::string largeFile = files.In("large.mp3");
};

TEST_F(WindowsStopTest, CtrlCDuringAChangeOrRestoreRemovesTheCopyAndLeavesTheSlotWhole) {
    const std::string folder = " --game-folder \"" + game.Path() + "\"";
    const struct {
        const char* name;
        std::string arguments;
        std::function<void()> reset;
        std::uintmax_t newSize;  // of the file the slot holds once the command is done
    } operations[] = {
        // The large file, untagged, gets the stamped tag. Matching is off whatever the settings
        // store says, which another test of the same prefix may switch meanwhile.
        {"change", "change 1 \"" + largeFile + "\" --loudness off" + folder,
         [&] {
             std::filesystem::remove(game.Backup(stem));
             TempGameFolder::Put(game.Music(stem), stock);
         },
         kLargeSize + 128},
        // A slot whose first file was that large keeps it as its backup.
        {"restore", "restore 1" + folder,
         [&] {
             TempGameFolder::Put(game.Music(stem), stock);
             TempGameFolder::Put(game.Backup(stem), large);
         },
         kLargeSize},
    };
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.name);
        operation.reset();
        ConsoleProgram program(operation.arguments);
        ASSERT_TRUE(program.Started());
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        std::optional<std::uintmax_t> part;
        while (!(part = StagedPart()) && Clock::now() < deadline &&
               !program.EndsWithin(std::chrono::milliseconds(0))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(part.has_value()) << "the program made no copy";
        const bool partWay = *part < operation.newSize;
        EXPECT_EQ(program.PressCtrlC(), 0u);
        ASSERT_TRUE(program.EndsWithin(std::chrono::seconds(30))) << "the program did not end";

        const std::string held = TempGameFolder::Read(game.Music(stem));
        const bool old = held == stock;
        EXPECT_TRUE(old ||
                    (held.size() == operation.newSize && held.substr(0, kLargeSize) == large))
            << "the music file is neither the old nor the new";
        EXPECT_TRUE(old || !partWay) << "stopped part-way, yet the slot changed";
        for (const std::string& name : game.MusicFolderNames()) {
            EXPECT_FALSE(name.ends_with(host::kStagingSuffix)) << name << " is left";
        }
        std::cout << "[ stops    ] " << operation.name << ": Ctrl-C "
                  << (partWay ? "part-way through the copy" : "once the copy was whole")
                  << ", the slot holds its " << (old ? "old" : "new") << " file\n";
    }
}

}  // namespace
