#include "ui/ThreadRelay.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fakes/RecordingDialogs.h"

namespace {

using host::MsgAnswer;
using host::MsgButtons;

// Records the thread of every box it opens, then opens it through the recording dialogs; a box
// whose text is "fail" throws instead.
class ThreadNotingDialogs : public fakes::RecordingDialogs {
public:
    MsgAnswer MsgBox(const std::string& text, MsgButtons buttons,
                     const std::string& title) override {
        threads.push_back(std::this_thread::get_id());
        if (text == "fail") {
            throw std::runtime_error("the box could not open");
        }
        return RecordingDialogs::MsgBox(text, buttons, title);
    }
    std::string BrowseFolder(const std::string& Prompt) override {
        threads.push_back(std::this_thread::get_id());
        return RecordingDialogs::BrowseFolder(Prompt);
    }
    std::vector<std::thread::id> threads;
};

// The start loads the form on another thread while the toolkit comes up: its question, its folder
// picker and its messages must open on the window's thread, one after another as asked, and give
// their answers back to the load.
TEST(ThreadRelayTest, AnotherThreadsBoxesOpenOnTheWindowsThreadInTurnWithTheirAnswers) {
    ThreadNotingDialogs boxes;
    boxes.answers = {MsgAnswer::Yes};
    boxes.chosenFolders = {"/games/grvx3"};
    ui::ThreadRelay relay;
    ui::RelayedDialogs dialogs(relay, boxes);

    MsgAnswer answer = MsgAnswer::No;
    std::string folder;
    std::thread load([&] {
        answer = dialogs.MsgBox("Find it?", MsgButtons::YesNo, "");
        folder = dialogs.BrowseFolder("Select the path");
        dialogs.MsgBox("Saved.", MsgButtons::OK, "");
        relay.Finish();
    });
    relay.Serve();
    load.join();

    EXPECT_EQ(answer, MsgAnswer::Yes);
    EXPECT_EQ(folder, "/games/grvx3");
    ASSERT_EQ(boxes.messages.size(), 2u);
    EXPECT_EQ(boxes.messages[0].text, "Find it?");
    EXPECT_EQ(boxes.messages[1].text, "Saved.");
    EXPECT_EQ(boxes.folderPrompts, std::vector<std::string>{"Select the path"});
    EXPECT_EQ(boxes.threads, std::vector<std::thread::id>(3, std::this_thread::get_id()));

    // Once the load is over, the window's own boxes open at once, with no one serving.
    EXPECT_EQ(dialogs.MsgBox("Later.", MsgButtons::OK, ""), MsgAnswer::OK);
    EXPECT_EQ(boxes.threads.back(), std::this_thread::get_id());
}

// A box that fails fails the call that asked for it, on its own thread; the window's thread goes
// on serving, and a load that asks nothing ends the serving at once, even before it begins.
TEST(ThreadRelayTest, AFailingBoxFailsItsCallerAndTheServingEndsWithTheLoad) {
    ThreadNotingDialogs boxes;
    ui::ThreadRelay relay;
    ui::RelayedDialogs dialogs(relay, boxes);
    std::string failure;
    MsgAnswer after = MsgAnswer::No;
    std::thread load([&] {
        try {
            dialogs.MsgBox("fail", MsgButtons::OK, "");
        } catch (const std::runtime_error& error) {
            failure = error.what();
        }
        after = dialogs.MsgBox("next", MsgButtons::OK, "");
        relay.Finish();
    });
    relay.Serve();
    load.join();
    EXPECT_EQ(failure, "the box could not open");
    EXPECT_EQ(after, MsgAnswer::OK);

    ui::ThreadRelay quiet;
    std::thread nothing([&quiet] { quiet.Finish(); });
    nothing.join();
    quiet.Serve();
}

}  // namespace
