// An outside program's output read under a bound that counts from its start and holds whatever
// the program does with its output: what it printed, how it ended, and that nothing of it
// outlives a cut-off.
#include "host/posix/ProgramOutput.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "fakes/Processes.h"
#include "fakes/RecordingPrograms.h"
#include "fakes/ScratchFolder.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class ProgramOutputTest : public ::testing::Test {
protected:
    // Makes `program` a shell script that does what `body` says.
    void Make(const std::string& body) const { programs.Make(program, "program", body); }
    // A line of a script that writes the process ids of the script and of the child it started
    // last, which Pids() reads.
    std::string PidsLine() const {
        return "echo $$ $! >'" + folder.In("pids.part") + "' && mv '" + folder.In("pids.part") +
               "' '" + folder.In("pids") + "'\n";
    }
    std::vector<pid_t> Pids() const { return fakes::PidsIn(folder.In("pids"), 2); }

    fakes::ScratchFolder folder;
    fakes::RecordingPrograms programs{folder.In("records")};
    const std::string program = folder.In("bin/program");
};

TEST_F(ProgramOutputTest, WhatAProgramPrintedAndHowItEnded) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> argv;
        std::string text;  // its first 16 bytes
        int exitStatus;
    };
    const Case cases[] = {
        {"no line break at the end", "printf 'one\\ntwo'\n", {"program"}, "one\ntwo", 0},
        {"a failing status", "echo failed\nexit 3\n", {"program"}, "failed\n", 3},
        {"a signal", "echo so far\nkill -9 $$\n", {"program"}, "so far\n", -1},
        {"no output", "exec >&-\nexit 0\n", {"program"}, "", 0},
        // Each argument is one word, read by no shell; the error output goes nowhere.
        {"the arguments as they are",
         "printf '[%s]' \"$@\"\necho lost >&2\n",
         {"program", "a b", "$(x)`y`", ""},
         "[a b][$(x)`y`][]",
         0},
        // The rest is read and dropped, so the program is not held up by a full pipe.
        {"more than asked for",
         "head -c 300000 /dev/zero | tr '\\0' a\n",
         {"program"},
         std::string(16, 'a'),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.body);
        const std::optional<host::ProgramOutput> output = host::OutputOf(program, c.argv, 20s, 16);
        ASSERT_TRUE(output.has_value());
        EXPECT_EQ(output->text, c.text);
        EXPECT_EQ(output->exitStatus, c.exitStatus);
        EXPECT_FALSE(output->cutOff);
    }
}

TEST_F(ProgramOutputTest, AProgramThatCannotStartHasNoOutput) {
    EXPECT_FALSE(host::OutputOf(folder.In("missing"), {"missing"}, 1s, 100).has_value());
    fakes::ScratchFolder::Put(folder.In("plain"), "#!/bin/sh\necho x\n");
    EXPECT_FALSE(host::OutputOf(folder.In("plain"), {"plain"}, 1s, 100).has_value());
}

TEST_F(ProgramOutputTest, AProgramThatEndedIsDoneWithEvenWhileItsChildHoldsTheOutput) {
    Make("echo answer\nsleep 30 &\n" + PidsLine());
    const auto begun = Clock::now();
    const std::optional<host::ProgramOutput> output =
        host::OutputOf(program, {"program"}, 20s, 100);
    EXPECT_LT(Clock::now() - begun, 5s);
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(output->text, "answer\n");
    EXPECT_EQ(output->exitStatus, 0);
    // The child is the program's to leave behind; the test ends it.
    const std::vector<pid_t> pids = Pids();
    ASSERT_EQ(pids.size(), 2u);
    EXPECT_TRUE(fakes::Runs(pids[1]));
    ::kill(pids[1], SIGKILL);
}

TEST_F(ProgramOutputTest, AProgramStillRunningAtTheBoundIsKilledWithItsChildren) {
    struct Case {
        const char* name;
        std::string body;
        std::string text;
    };
    const Case cases[] = {
        {"it keeps its output open",
         "printf 'line\\npart'\nsleep 60 &\n" + PidsLine() + "sleep 60\n", "line\npart"},
        {"it closes its output and lives on",
         "echo line\nexec >&-\nsleep 60 &\n" + PidsLine() + "sleep 60\n", "line\n"},
        {"it closes its output having printed nothing",
         "exec >&-\nsleep 60 &\n" + PidsLine() + "sleep 60\n", ""},
        {"it never stops writing", "sleep 60 &\n" + PidsLine() + "yes line\n", "line\nline\nli"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::ScratchFolder::Put(folder.In("pids"), "");
        Make(c.body);
        const auto begun = Clock::now();
        const std::optional<host::ProgramOutput> output =
            host::OutputOf(program, {"program"}, 500ms, 12);
        const auto took = Clock::now() - begun;
        EXPECT_GE(took, 500ms);
        EXPECT_LT(took, 1500ms);
        ASSERT_TRUE(output.has_value());
        EXPECT_EQ(output->text, c.text);
        EXPECT_TRUE(output->cutOff);
        EXPECT_EQ(output->exitStatus, -1);
        const std::vector<pid_t> pids = Pids();
        ASSERT_EQ(pids.size(), 2u);
        EXPECT_TRUE(fakes::AllEndWithin(pids, 2s));
    }
}

}  // namespace
