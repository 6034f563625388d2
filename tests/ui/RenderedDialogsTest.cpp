#include "ui/RenderedDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/RecordingDialogs.h"

namespace {

using host::MsgAnswer;
using host::MsgButtons;

// Each box and dialog opens over a window that shows the rows as they stand: the window is drawn
// before the box opens, never after, and the box gets the call as it was made.
TEST(RenderedDialogsTest, TheWindowIsDrawnBeforeEachBoxOpens) {
    fakes::RecordingDialogs boxes;
    boxes.answers = {MsgAnswer::Yes};
    boxes.chosenFile = R"(C:\Music\a.mp3)";
    boxes.chosenFolders = {R"(C:\Games\GRVX3)"};
    // How many boxes had opened each time the window was drawn.
    std::vector<std::size_t> openedWhenDrawn;
    ui::RenderedDialogs dialogs(boxes, [&boxes, &openedWhenDrawn] {
        openedWhenDrawn.push_back(boxes.messages.size() + boxes.openRequests.size() +
                                  boxes.folderPrompts.size());
    });
    const std::string filter = std::string("MP3 Files") + '\0' + "*.mp3";

    EXPECT_EQ(dialogs.MsgBox("Play it?", MsgButtons::YesNo, "err_mnuContext"), MsgAnswer::Yes);
    EXPECT_EQ(dialogs.ShowOpenDialog(1, "Select A File", "*.mp3", filter, R"(C:\Music)", "*.mp3"),
              R"(C:\Music\a.mp3)");
    EXPECT_EQ(dialogs.BrowseFolder("Select the path"), R"(C:\Games\GRVX3)");

    EXPECT_EQ(openedWhenDrawn, (std::vector<std::size_t>{0, 1, 2}));
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, "Play it?");
    EXPECT_EQ(boxes.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(boxes.messages[0].title, "err_mnuContext");
    ASSERT_EQ(boxes.openRequests.size(), 1u);
    const fakes::RecordingDialogs::OpenRequest& request = boxes.openRequests[0];
    EXPECT_EQ(request.mode, 1);
    EXPECT_EQ(request.title, "Select A File");
    EXPECT_EQ(request.initialName, "*.mp3");
    EXPECT_EQ(request.filter, filter);
    EXPECT_EQ(request.initialDir, R"(C:\Music)");
    EXPECT_EQ(request.defaultExt, "*.mp3");
    EXPECT_EQ(boxes.folderPrompts, std::vector<std::string>{"Select the path"});
}

}  // namespace
