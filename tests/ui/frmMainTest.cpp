// The main window's logic over a scripted host: start-up, the context menu, the preview, the
// hand-off to the outside player and the File and Help menus.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Catalogue.h"
#include "core/GameFolder.h"
#include "fakes/FakeAudioConverter.h"
#include "fakes/FakeWindowHost.h"
#include "fakes/ID3Builder.h"
#include "fakes/MemorySettings.h"
#include "fakes/Mp3Frames.h"
#include "fakes/RecordingDialogs.h"
#include "fakes/TempGameFolder.h"
#include "fakes/TestSettings.h"
#include "fakes/WindowTestHost.h"
#include "host/GameLocation.h"
#include "host/ToolSettings.h"
#include "ui/frmMain.h"

namespace {

using fakes::ProgramEnded;
using host::MsgAnswer;
using host::MsgButtons;

// Tests share this layout: row 3 is stock, row 7 holds the tagged replacement, and row 12 is stock
// until a test deletes its file. Some tests also take rows 0, 1, 2, 5 and 9 as further stock rows,
// so moving one of these constants onto such a number can break them.
constexpr std::int16_t kStockRow = 3;
constexpr std::int16_t kReplacedRow = 7;
constexpr std::int16_t kMissingRow = 12;

// One set of fakes with one window over it, built anew by gtest for each test. The window is
// constructed but not started: a test first lays out the game folder and the settings, then calls
// Load() or LoadSoundtrack(), because the rows are read during Form_Load.
class FormTest : public ::testing::Test, protected fakes::WindowTestHost<fakes::FakeProgram> {
protected:
    // Every slot at its stock size, except a tagged replacement with its backup in one slot.
    void MakeSoundtrack() {
        // The base call has to come first, since it lays out the music files that the copy below
        // reads. copy_file without options throws when its target exists, so this runs once per
        // test on the fixture's game folder.
        WindowTestHost::MakeSoundtrack(kReplacedRow, "Band", "Song");
        std::filesystem::copy_file(game.Music(core::StemOf(0)),
                                   game.Backup(core::StemOf(kReplacedRow)));
    }

    void StoreFolder(const std::string& folder) { host::SaveInstallPath(settings, folder); }
    std::string StoredFolder() { return host::ReadInstallPath(settings); }

    // Starts up on the stored game folder; answers whether the program went on.
    bool Load() {
        // A start-up that ends the program arrives here as ProgramEnded, thrown out of Form_Load,
        // and becomes false. Another exception is not caught and fails the test.
        try {
            form.Form_Load();
            return true;
        } catch (const ProgramEnded&) {
            return false;
        }
    }

    // The usual start of a test: files, then the stored folder, then the start-up that reads both.
    // The boxes are cleared last so that a test counts its own from zero. The ASSERT leaves this
    // helper, not the test that called it.
    void LoadSoundtrack() {
        MakeSoundtrack();
        StoreFolder(game.Path());
        ASSERT_TRUE(Load());
        dialogs.messages.clear();
    }

    // A right click on a row's name, the menu answered with `item` (-1 dismisses it).
    void RightClick(std::int16_t row, int item = -1) {
        // The choice must be set before the click, because the menu is opened and answered inside
        // lblSong_MouseDown. It stays set afterwards, so a test that calls the form directly sets
        // view.choice itself when the answer matters.
        view.choice = item;
        form.lblSong_MouseDown(row, ui::kRightButton, 0, 0.0f, 0.0f);
    }
    // The menu item is a toggle: on a silent row it plays, on the row that plays now it stops.
    void Preview(std::int16_t row) { RightClick(row, ui::kPreviewItem); }

    // The index is not checked here; it must lie in 0 to kSlotCount - 1.
    const core::TrackRow& Row(int i) const { return form.Rows()[static_cast<std::size_t>(i)]; }
    std::uint32_t Colour(int i) const { return form.ForeColor(i); }
    std::string Music(int slot) const { return game.Music(core::StemOf(slot)); }
    // The music file as the window names it: the game folder and the rest joined by the
    // platform's separator.
    std::string WindowPath(int slot) const {
        // Expected player calls and command lines are compared with this spelling, while Music()
        // is the one used to reach the file on disk.
        return core::MusicFile(game.Path(), core::StemOf(slot));
    }

    // The texts in the order the boxes were shown. Comparing the whole list also proves that no
    // further box came up; titles and buttons have to be checked apart.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& message : dialogs.messages) {
            texts.push_back(message.text);
        }
        return texts;
    }

    // The order of these two members matters: the view is built from the form, so the form comes
    // first. The fakes that Services() hands over live in the base class and are therefore
    // constructed before both.
    ui::frmMain form{Services()};
    fakes::FakeView view{form};
};

// --- start-up -------------------------------------------------------------------------------

TEST_F(FormTest, StartUpFindsTheGameFolderOrEndsTheProgram) {
    // A whole start-up with a scripted user: the answers to the boxes and the folders picked, each
    // in the order they are asked for, then the boxes expected and the folder that is stored at
    // the end. An empty storedAfter means that nothing is stored.
    struct Case {
        const char* name;
        std::optional<std::string> stored;  // nullopt: nothing stored
        std::vector<MsgAnswer> answers;
        std::vector<std::string> picked;
        bool goesOn;
        std::vector<std::string> messages;
        std::string storedAfter;
    };
    // The stored and picked paths are all built from these two folders. The game folder is
    // complete, so start-up adds no box about missing files to the expected lists.
    const std::string right = game.Path();
    const std::string empty = config.Path();  // a folder without the game's executable
    const std::string question = ui::kGameNotFoundQuestion;
    const std::string wrongFolder = core::kGameNotInFolderMessage;
    MakeSoundtrack();
    // For example, with nothing stored, Yes and then the folder without the game give the question
    // and the wrong-folder box, the program ends and the stored text stays "". With the right
    // folder the second box reads "!" and the program goes on. Without any pick scripted, the
    // folder picker counts as cancelled.
    const Case cases[] = {
        {.name = "stored and present",
         .stored = right,
         .answers = {},
         .picked = {},
         .goesOn = true,
         .messages = {},
         .storedAfter = right},
        {.name = "absent, answered No",
         .stored = std::nullopt,
         .answers = {MsgAnswer::No},
         .picked = {},
         .goesOn = false,
         .messages = {question},
         .storedAfter = ""},
        {.name = "absent, picker cancelled",
         .stored = std::nullopt,
         .answers = {MsgAnswer::Yes},
         .picked = {},
         .goesOn = false,
         .messages = {question},
         .storedAfter = ""},
        {.name = "absent, wrong folder picked",
         .stored = std::nullopt,
         .answers = {MsgAnswer::Yes},
         .picked = {empty},
         .goesOn = false,
         .messages = {question, wrongFolder},
         .storedAfter = ""},
        {.name = "absent, right folder picked",
         .stored = std::nullopt,
         .answers = {MsgAnswer::Yes},
         .picked = {right},
         .goesOn = true,
         .messages = {question, "!"},
         .storedAfter = right},
        {.name = "stored empty text, right folder picked",
         .stored = std::string(),
         .answers = {MsgAnswer::Yes},
         .picked = {right},
         .goesOn = true,
         .messages = {question, "!"},
         .storedAfter = right},
        // A folder the game was moved out of is asked for again, and the answer stored over it.
        {.name = "stored folder without the game, right folder picked",
         .stored = empty,
         .answers = {MsgAnswer::Yes},
         .picked = {right},
         .goesOn = true,
         .messages = {question, "!"},
         .storedAfter = right},
        {.name = "stored folder without the game, answered No: nothing stored anew",
         .stored = empty,
         .answers = {MsgAnswer::No},
         .picked = {},
         .goesOn = false,
         .messages = {question},
         .storedAfter = empty},
        {.name = "stored folder without the game, wrong folder picked",
         .stored = empty,
         .answers = {MsgAnswer::Yes},
         .picked = {empty},
         .goesOn = false,
         .messages = {question, wrongFolder},
         .storedAfter = empty},
        {.name = "a picked folder with a trailing separator is kept as it is",
         .stored = std::nullopt,
         .answers = {MsgAnswer::Yes},
         .picked = {right + fakes::kSeparator},
         .goesOn = true,
         .messages = {question, "!"},
         .storedAfter = right + fakes::kSeparator},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own store, dialogs, program and window, so a folder saved or a box
        // shown in one case cannot reach the next. The file system, player and starter are the
        // fixture's.
        fakes::ScratchFolder store;
        fakes::TestSettings caseStore(store);
        host::SettingsStore& caseSettings = caseStore.Store();
        fakes::RecordingDialogs caseDialogs;
        fakes::FakeProgram caseProgram;
        ui::frmMain caseForm({files, caseDialogs, caseSettings, player, starter, caseProgram});
        // nullopt leaves the store untouched, while an empty string is written as a value. The two
        // are different contents of the store, yet both lead to the question.
        if (c.stored) {
            host::SaveInstallPath(caseSettings, *c.stored);
        }
        caseDialogs.answers.assign(c.answers.begin(), c.answers.end());
        caseDialogs.chosenFolders.assign(c.picked.begin(), c.picked.end());

        bool wentOn = true;
        try {
            caseForm.Form_Load();
        } catch (const ProgramEnded&) {
            wentOn = false;
        }
        EXPECT_EQ(wentOn, c.goesOn);
        // The counter tells an orderly end from none at all: exactly one end when the program
        // stops, zero when it goes on.
        EXPECT_EQ(caseProgram.ended, c.goesOn ? 0 : 1);
        std::vector<std::string> texts;
        for (const auto& message : caseDialogs.messages) {
            texts.push_back(message.text);
            EXPECT_EQ(message.title, host::kAppTitle);
        }
        EXPECT_EQ(texts, c.messages);
        if (!c.messages.empty() && c.messages[0] == question) {
            EXPECT_EQ(caseDialogs.messages[0].buttons, MsgButtons::YesNo);
        }
        // Exactly one prompt, also after a wrong folder: the program then ends instead of asking a
        // second time.
        if (!c.picked.empty()) {
            EXPECT_EQ(caseDialogs.folderPrompts, std::vector<std::string>{ui::kGameFolderPrompt});
        }
        // Read back from the store rather than from the window: after No or a wrong pick, an
        // earlier value must still be there unchanged.
        EXPECT_EQ(host::ReadInstallPath(caseSettings), c.storedAfter);
        if (c.goesOn) {
            // The window uses the folder exactly as it was stored. A pick with a trailing
            // separator keeps it in both places.
            EXPECT_EQ(caseForm.GameFolder(), c.storedAfter);
            EXPECT_EQ(caseForm.PlayingIndex(), -1);
        }
    }
}

// A standard user may not write below the machine's keys: the folder then lives in the user's
// own entry, and the next start finds it there without a question.
TEST_F(FormTest, StartUpReadsTheMachineEntryThenTheUserEntry) {
    // The two entries as they stand before the first start, the roots that refuse writes, the
    // script for the user, and whether a second start over the same store has to ask again.
    struct Case {
        const char* name;
        std::optional<std::string> machine;           // nullopt: no value in the machine's entry
        std::optional<std::string> user;              // nullopt: no value in the user's entry
        std::vector<host::RegistryApi::Key> refused;  // the roots whose writes are refused
        std::vector<MsgAnswer> answers;
        std::vector<std::string> picked;
        std::vector<std::string> messages;
        bool nextStartAsks;
    };
    const std::string right = game.Path();
    const std::string empty = config.Path();  // a folder without the game's executable
    const std::string question = ui::kGameNotFoundQuestion;
    MakeSoundtrack();
    // When the machine's entry refuses the save, the user's entry takes it and the next start is
    // silent. When both refuse, the "!" box still comes and the window still uses the picked
    // folder, so that box is no proof that anything was stored; the next start's question is what
    // shows it.
    const Case cases[] = {
        {.name = "in the machine's entry only",
         .machine = right,
         .user = std::nullopt,
         .refused = {},
         .answers = {},
         .picked = {},
         .messages = {},
         .nextStartAsks = false},
        {.name = "in the user's entry only",
         .machine = std::nullopt,
         .user = right,
         .refused = {},
         .answers = {},
         .picked = {},
         .messages = {},
         .nextStartAsks = false},
        {.name = "in both: the machine's wins",
         .machine = right,
         .user = empty,
         .refused = {},
         .answers = {},
         .picked = {},
         .messages = {},
         .nextStartAsks = false},
        {.name = "the machine's save refused: kept in the user's",
         .machine = std::nullopt,
         .user = std::nullopt,
         .refused = {fakes::kLocalMachineRoot},
         .answers = {MsgAnswer::Yes},
         .picked = {right},
         .messages = {question, "!"},
         .nextStartAsks = false},
        {.name = "both saves refused: not reported, asked again",
         .machine = std::nullopt,
         .user = std::nullopt,
         .refused = {fakes::kLocalMachineRoot, fakes::kCurrentUserRoot},
         .answers = {MsgAnswer::Yes},
         .picked = {right},
         .messages = {question, "!"},
         .nextStartAsks = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A store in memory, whose registry can be told to refuse writes below a chosen root.
        fakes::MemorySettings caseStore;
        host::SettingsStore& caseSettings = caseStore.Store();
        if (c.machine) {
            // Each entry is written directly by its root instead of through SaveInstallPath, which
            // would choose the root itself. The ASSERTs make sure a case starts from the contents
            // it names.
            ASSERT_EQ(caseSettings.WriteSetting("HKLM", host::kInstallKey, host::kInstallValueName,
                                                "S", *c.machine),
                      0);
        }
        if (c.user) {
            ASSERT_EQ(caseSettings.WriteSetting("HKCU", host::kInstallKey, host::kInstallValueName,
                                                "S", *c.user),
                      0);
        }
        // Set after the entries are written, so the refusals meet the window's own save and not
        // the preparation of the case.
        for (const host::RegistryApi::Key root : c.refused) {
            caseStore.Registry().RefuseWritesBelow(root);
        }

        fakes::RecordingDialogs caseDialogs;
        caseDialogs.answers.assign(c.answers.begin(), c.answers.end());
        caseDialogs.chosenFolders.assign(c.picked.begin(), c.picked.end());
        fakes::FakeProgram caseProgram;
        ui::frmMain caseForm({files, caseDialogs, caseSettings, player, starter, caseProgram});
        // The first start goes on in every case, also with both saves refused, and the check
        // further down expects the right folder each time.
        ASSERT_NO_THROW(caseForm.Form_Load());
        std::vector<std::string> texts;
        for (const auto& message : caseDialogs.messages) {
            texts.push_back(message.text);
        }
        EXPECT_EQ(texts, c.messages);
        EXPECT_EQ(caseForm.GameFolder(), right);

        // The next start, whose question is answered No.
        fakes::RecordingDialogs nextDialogs;
        // No turns a question into an end of the program, so wentOn tells whether the second start
        // asked. With both saves refused it finds nothing, asks, gets No and ends; the one text
        // seen is then the question.
        nextDialogs.answers = {MsgAnswer::No};
        fakes::FakeProgram nextProgram;
        // Same settings as the first start but a new window, so the folder can come from the store
        // alone and not from what the first window remembers.
        ui::frmMain nextForm({files, nextDialogs, caseSettings, player, starter, nextProgram});
        bool wentOn = true;
        try {
            nextForm.Form_Load();
        } catch (const ProgramEnded&) {
            wentOn = false;
        }
        EXPECT_EQ(wentOn, !c.nextStartAsks);
        std::vector<std::string> nextTexts;
        for (const auto& message : nextDialogs.messages) {
            nextTexts.push_back(message.text);
        }
        EXPECT_EQ(nextTexts, c.nextStartAsks ? std::vector<std::string>{question}
                                             : std::vector<std::string>{});
        if (wentOn) {
            EXPECT_EQ(nextForm.GameFolder(), right);
        }
    }
}

TEST_F(FormTest, StartUpNamesEveryRowWithItsStateAndColour) {
    MakeSoundtrack();
    // Deleted before Load(), because start-up is what reads the rows and reports missing files.
    std::filesystem::remove(Music(kMissingRow));
    StoreFolder(game.Path());
    ASSERT_TRUE(Load());

    EXPECT_EQ(Texts(), std::vector<std::string>{core::kMissingFilesMessage});
    EXPECT_EQ(Row(kStockRow).Caption, core::TitleOf(kStockRow));
    EXPECT_EQ(Row(kStockRow).State, core::SlotState::Stock);
    EXPECT_EQ(Colour(kStockRow), core::kBlack);
    EXPECT_EQ(Row(kReplacedRow).Caption, "Band - Song");
    EXPECT_EQ(Row(kReplacedRow).State, core::SlotState::Replaced);
    EXPECT_EQ(Colour(kReplacedRow), core::kRed);
    // A missing file has no state of its own: the row is empty, counts as Replaced and is red like
    // a real replacement.
    EXPECT_EQ(Row(kMissingRow).Caption, "");
    EXPECT_EQ(Row(kMissingRow).State, core::SlotState::Replaced);
    EXPECT_EQ(Colour(kMissingRow), core::kRed);
    EXPECT_EQ(form.SelectedIndex(), 0);
}

// Each character outside ASCII as "?", as a code page without them gives it.
std::string OutsideAsciiAsQuestionMarks(const std::string& utf8) {
    std::string bytes;
    for (const char c : utf8) {
        // Plain char may be signed; a byte such as 0xC3 would then be negative and pass the test
        // for ASCII below.
        const auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x80 are copied, a lead byte gives one "?", and continuation bytes (binary
        // 10xxxxxx) are dropped, so a character of several bytes gives a single mark. In
        // "Caf\xC3\xA9", 0xC3 & 0xC0 is 0xC0 and gives "?", 0xA9 & 0xC0 is 0x80 and is skipped:
        // "Caf?".
        if (byte < 0x80 || (byte & 0xC0) != 0x80) {
            bytes += byte < 0x80 ? c : '?';
        }
    }
    return bytes;
}

TEST_F(FormTest, StartUpNamesRowsInTheNameBytesOfTheServicesConversion) {
    MakeSoundtrack();
    // Encoding 3 marks UTF-8 text in an ID3v2.4 frame. The artist's literal is split before its
    // last "e" because a hex escape takes in every hex digit that follows, and "\xA9e" would be
    // read as one escape.
    fakes::TempGameFolder::Put(Music(kReplacedRow), fakes::ID3v2Builder()
                                                            .Version(4)
                                                            .EncodedFrame("TIT2", 3, "Caf\xC3\xA9")
                                                            .EncodedFrame("TPE1", 3,
                                                                          "Ren\xC3\xA9"
                                                                          "e")
                                                            .Build() +
                                                        std::string(3000, 'M'));
    StoreFolder(game.Path());

    // A copy of the fixture's services with a conversion added. The second window reads the same
    // folder and settings as the fixture's form, so the conversion alone accounts for the
    // different caption.
    ui::WindowServices services = Services();
    services.TagText = OutsideAsciiAsQuestionMarks;
    ui::frmMain converting{services};
    converting.Form_Load();
    // The conversion is applied to artist and title alike, and the caption puts the artist first
    // although the title frame was written first.
    EXPECT_EQ(converting.Rows()[kReplacedRow].Caption, "Ren?e - Caf?");
    // Without a conversion the decoded text stays UTF-8.
    ASSERT_TRUE(Load());
    EXPECT_EQ(Row(kReplacedRow).Caption,
              "Ren\xC3\xA9"
              "e - Caf\xC3\xA9");
}

// --- the context menu -------------------------------------------------------------------------

TEST_F(FormTest, OnlyTheRightButtonOpensTheMenuOnEitherLabelOfARow) {
    LoadSoundtrack();
    // The clicks go to row 5 while row 0 is selected, so a button that wrongly selected a row
    // would show in SelectedIndex().
    for (std::int16_t button : {ui::kLeftButton, ui::kMiddleButton}) {
        form.lblSong_MouseDown(5, button, 0, 10.0f, 10.0f);
        form.lblIndex_MouseDown(5, button, 0, 10.0f, 10.0f);
    }
    EXPECT_TRUE(view.shownMenus.empty());
    EXPECT_EQ(form.SelectedIndex(), 0);

    // The number and the name of a row are separate labels with separate handlers. Both have to
    // select the row and open the same menu.
    form.lblIndex_MouseDown(4, ui::kRightButton, 0, 10.0f, 10.0f);
    EXPECT_EQ(form.SelectedIndex(), 4);
    form.lblSong_MouseDown(4, ui::kRightButton, 0, 10.0f, 10.0f);
    ASSERT_EQ(view.shownMenus.size(), 2u);
    for (std::size_t i = 0; i < ui::kContextItemCount; ++i) {
        EXPECT_EQ(view.shownMenus[0][i].Caption, view.shownMenus[1][i].Caption);
        EXPECT_EQ(view.shownMenus[0][i].Enabled, view.shownMenus[1][i].Enabled);
    }
}

TEST_F(FormTest, TheMenuFollowsTheRowStateAndThePreview) {
    LoadSoundtrack();
    const std::int16_t replacedStock = 9;  // a second stock row, to preview
    // Row 9 is stock and plays from here on, which leaves rows 3 and 7 to show the menu of a stock
    // and of a replaced row that are silent.
    Preview(replacedStock);
    ASSERT_EQ(form.PlayingIndex(), replacedStock);

    struct Case {
        std::int16_t row;
        bool change, restore;
        const char* previewCaption;
    };
    // Change is off for the row that plays; Restore needs a replaced row, so it is off for both
    // stock rows here. A replaced row can be changed again without being restored first.
    const Case cases[] = {
        {replacedStock, false, false, "Sto&p Track"},
        {kStockRow, true, false, "&Preview Track"},
        {kReplacedRow, true, true, "&Preview Track"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        RightClick(c.row);
        // A reference into the list of shown menus, good until the next menu is opened and added
        // to it.
        const auto& menu = view.shownMenus.back();
        EXPECT_EQ(menu[0].Caption, "&Change Track");
        EXPECT_EQ(menu[0].Enabled, c.change);
        EXPECT_EQ(menu[1].Caption, "&Restore Track");
        EXPECT_EQ(menu[1].Enabled, c.restore);
        EXPECT_EQ(menu[2].Caption, "-");
        EXPECT_EQ(menu[3].Caption, c.previewCaption);
        EXPECT_TRUE(menu[3].Enabled);
        EXPECT_EQ(form.SelectedIndex(), c.row);
    }
}

TEST_F(FormTest, TheKeyboardsRowMenuIsTheRightClickMenuOfThatRow) {
    LoadSoundtrack();
    const std::int16_t playing = 9;
    Preview(playing);
    for (std::int16_t row : {kStockRow, kReplacedRow, playing}) {
        SCOPED_TRACE(row);
        RightClick(row);
        // Copied, not referenced: the two menus opened below are added to the same list and may
        // move its elements.
        const auto byMouse = view.shownMenus.back();
        form.lblSong_MouseDown(0, ui::kRightButton, 0, 0.0f, 0.0f);  // another row in between
        view.choice = -1;
        form.OpenRowMenu(row);
        EXPECT_EQ(form.SelectedIndex(), row);
        const auto& byKey = view.shownMenus.back();
        for (std::size_t i = 0; i < ui::kContextItemCount; ++i) {
            EXPECT_EQ(byKey[i].Caption, byMouse[i].Caption);
            EXPECT_EQ(byKey[i].Enabled, byMouse[i].Enabled);
        }
    }
    // Row 9 still plays, so the preview item reads as Stop here, and choosing it through the
    // keyboard's way in must end the preview.
    view.choice = ui::kPreviewItem;
    form.OpenRowMenu(playing);
    EXPECT_EQ(form.PlayingIndex(), -1) << "a chosen item runs as from a right click";
}

TEST_F(FormTest, ADismissedMenuDoesNothing) {
    LoadSoundtrack();
    // Row 7 is the one to dismiss on, since all its commands are enabled: a dismissal taken for
    // some item would play, open a dialog or restore.
    RightClick(kReplacedRow, -1);
    EXPECT_TRUE(player.calls.empty());
    EXPECT_TRUE(dialogs.openRequests.empty());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FormTest, ChangeAndRestoreRunOnTheRightClickedRow) {
    LoadSoundtrack();
    // ID3v1Tag takes the title first and the artist second, so "New" and "Artist" become the
    // caption "Artist - New".
    const std::string chosen = config.In("choice.mp3");
    fakes::TempGameFolder::Put(chosen,
                               fakes::Mp3Audio('C', 2000) + fakes::ID3v1Tag("New", "Artist"));
    dialogs.chosenFile = chosen;

    RightClick(kStockRow, ui::kChangeItem);
    EXPECT_EQ(Row(kStockRow).Caption, "Artist - New");
    EXPECT_EQ(Colour(kStockRow), core::kRed);
    // The backup made by the change is what the restore below brings back. Row 3 had none before,
    // because MakeSoundtrack() makes one for row 7 alone.
    EXPECT_TRUE(fakes::TempGameFolder::Exists(game.Backup(core::StemOf(kStockRow))));

    RightClick(kStockRow, ui::kRestoreItem);
    EXPECT_EQ(Row(kStockRow).Caption, core::TitleOf(kStockRow));
    EXPECT_EQ(Row(kStockRow).State, core::SlotState::Stock);
    EXPECT_EQ(Colour(kStockRow), core::kBlack);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FormTest, ChangeAndRestoreWhileAnotherRowPlaysLeaveThatRowBlue) {
    LoadSoundtrack();
    const std::string chosen = config.In("choice.mp3");
    fakes::TempGameFolder::Put(chosen,
                               fakes::Mp3Audio('C', 2000) + fakes::ID3v1Tag("New", "Artist"));
    dialogs.chosenFile = chosen;
    // The replaced row plays, so its own colour, red, differs from the blue of playing and from
    // the black of a restored row. A repaint that forgot the preview would be seen.
    Preview(kReplacedRow);
    ASSERT_EQ(form.PlayingIndex(), kReplacedRow);

    RightClick(kStockRow, ui::kChangeItem);
    // A command recolours its own row by its new state and leaves the playing row blue; the
    // preview goes on through both commands.
    EXPECT_EQ(Colour(kStockRow), core::kRed);
    EXPECT_EQ(Colour(kReplacedRow), core::kBlue);
    RightClick(kStockRow, ui::kRestoreItem);
    EXPECT_EQ(Colour(kStockRow), core::kBlack);
    EXPECT_EQ(Colour(kReplacedRow), core::kBlue);
    EXPECT_EQ(form.PlayingIndex(), kReplacedRow);
    EXPECT_TRUE(dialogs.messages.empty());

    // The row that played shows its own state again once it stops.
    Preview(kReplacedRow);
    EXPECT_EQ(form.PlayingIndex(), -1);
    EXPECT_EQ(Colour(kReplacedRow), core::kRed);
}

TEST_F(FormTest, AFailingCommandIsShownUnderTheContextTitleAndTheWindowGoesOn) {
    LoadSoundtrack();
    // A folder in the backup's place: the stock file cannot be copied there.
    std::filesystem::create_directory(game.Backup(core::StemOf(kStockRow)));
    const std::string chosen = config.In("choice.mp3");
    fakes::TempGameFolder::Put(chosen, fakes::Mp3Audio('C', 2000));
    dialogs.chosenFile = chosen;

    // The change fails while saving the stock file, before the new file goes in, so the row has to
    // remain Stock.
    RightClick(kStockRow, ui::kChangeItem);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "err_mnuContext");
    EXPECT_EQ(dialogs.messages[0].buttons, MsgButtons::OK);
    // Just the stem is looked for, which shows that the message names the file concerned; the rest
    // of the wording is left open.
    EXPECT_NE(dialogs.messages[0].text.find(core::StemOf(kStockRow)), std::string::npos);
    EXPECT_EQ(Row(kStockRow).State, core::SlotState::Stock);

    // A failed command must not leave the window in a state that blocks the next one.
    Preview(kStockRow);  // still usable
    EXPECT_EQ(form.PlayingIndex(), kStockRow);
}

TEST_F(FormTest, ADroppedFileChangesItsRowByTheMenusRulesAndInItsErrorFrame) {
    LoadSoundtrack();
    const std::string chosen = config.In("dropped.mp3");
    fakes::TempGameFolder::Put(chosen,
                               fakes::Mp3Audio('D', 2000) + fakes::ID3v1Tag("Drop", "Band"));
    // The same failure as through the menu: a folder in the backup's place.
    std::filesystem::create_directory(game.Backup(core::StemOf(kStockRow)));
    // The row and the path come in directly, without a menu or an open-file dialog, yet a failure
    // ends in the same titled box as the menu's command.
    form.DropFile(kStockRow, chosen);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, "err_mnuContext");
    EXPECT_EQ(Row(kStockRow).State, core::SlotState::Stock);
    // remove() throws on a folder that is not empty, so this line also notices a file that the
    // failed change had left inside.
    std::filesystem::remove(game.Backup(core::StemOf(kStockRow)));

    form.DropFile(kStockRow, chosen);
    EXPECT_EQ(Row(kStockRow).Caption, "Band - Drop");
    EXPECT_EQ(Row(kStockRow).State, core::SlotState::Replaced);
    // A file that is no MP3 data is refused with a box naming it, and the row stays as it is.
    const std::string text = config.In("notes.mp3");
    fakes::TempGameFolder::Put(text, "just words\n");
    form.DropFile(kReplacedRow, text);
    // The first box is still the one from the failed drop, as the list was not cleared in between;
    // the refusal is the second.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_NE(dialogs.messages[1].text.find(text), std::string::npos);
    EXPECT_EQ(Row(kReplacedRow).Caption, "Band - Song");
    // No dialog is asked: the dropped file is the choice.
    EXPECT_TRUE(dialogs.openRequests.empty());
    // Rows run from 0 to kSlotCount - 1, so these are the nearest numbers outside at either end.
    EXPECT_FALSE(form.AcceptsDrop(-1));
    EXPECT_FALSE(form.AcceptsDrop(core::kSlotCount));
}

// Packs as the window is given them: one pack of three tracks, which writes a new file into the
// stock row when applied unless it is told to refuse.
class FakePacks : public ui::SoundtrackPacks {
public:
    // A pack is recognised by the end of its name alone, so the tests need no file on disk.
    // nullopt means "not a pack", which is what makes IsPack() false and DropPack() do nothing.
    std::optional<int> TrackCount(const std::string& path) override {
        return path.ends_with("three.zip") ? std::optional<int>(3) : std::nullopt;
    }
    std::string Apply(core::Soundtrack& soundtrack, const std::string& path) override {
        applied.push_back(path);
        // Sampled in the middle of the import, because the flag is down again by the time
        // DropPack() returns. Without a form set, the answer is false.
        ranAsOwnCommand = form != nullptr && form->CommandRunning();
        // A refusal leaves the folder untouched and is returned as the text to show; an empty text
        // means the pack was applied.
        if (refusal.empty()) {
            fakes::TempGameFolder::Put(
                core::MusicFile(soundtrack.GameFolder(), core::StemOf(target)),
                fakes::Mp3Audio('P', 2000) + fakes::ID3v1Tag("Packed", "Band"));
        }
        return refusal;
    }
    const ui::frmMain* form = nullptr;
    int target = 0;
    std::string refusal;
    std::vector<std::string> applied;
    bool ranAsOwnCommand = false;
};

TEST_F(FormTest, ADroppedPackIsAppliedOnceTheUserSaysYes) {
    LoadSoundtrack();
    FakePacks packs;
    packs.target = kStockRow;
    packs.form = &form;
    // The window is given a pointer to a local object that is destroyed before the fixture's form,
    // so the form must not be asked about packs after the test body.
    form.SetPacks(&packs);
    const std::string pack = config.In("three.zip");
    EXPECT_TRUE(form.IsPack(pack));
    EXPECT_FALSE(form.IsPack(config.In("song.mp3")));

    // No: nothing is applied.
    form.DropPack(pack);
    // No answer was scripted, which the dialogs take as No. The question names the file without
    // its folder, and the count in it comes from TrackCount().
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Apply the soundtrack in \"three.zip\" (3 tracks)?");
    EXPECT_EQ(dialogs.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(packs.applied.empty());

    // Yes: applied, and the rows are read again.
    dialogs.answers.push_back(MsgAnswer::Yes);
    form.DropPack(pack);
    // One entry after two drops: the drop that was answered No never reached Apply().
    EXPECT_EQ(packs.applied, std::vector<std::string>{pack});
    EXPECT_TRUE(packs.ranAsOwnCommand) << "the folder watch waits for the import";
    EXPECT_FALSE(form.CommandRunning());
    // The caption comes from the tag in the file Apply() wrote, so the rows were read again after
    // it and not before.
    EXPECT_EQ(Row(kStockRow).Caption, "Band - Packed");
    EXPECT_EQ(Row(kStockRow).State, core::SlotState::Replaced);

    // A refusal is told as it is.
    packs.refusal = "Cannot apply the pack \"" + pack + "\": it names slot 21.";
    dialogs.messages.clear();
    dialogs.answers.push_back(MsgAnswer::Yes);
    form.DropPack(pack);
    // The question and then the refusal. The text must be the pack's own, with nothing put before
    // or after it.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, packs.refusal);

    // A file that is no pack asks nothing.
    dialogs.messages.clear();
    form.DropPack(config.In("song.mp3"));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FormTest, WithoutPacksNoDroppedFileIsOne) {
    LoadSoundtrack();
    // Even a name that FakePacks would accept is no pack while SetPacks() has not been called.
    EXPECT_FALSE(form.IsPack(config.In("three.zip")));
    form.DropPack(config.In("three.zip"));
    EXPECT_TRUE(dialogs.messages.empty());
}

// A watch that records the folders it was asked to watch.
struct RecordingWatch : ui::FolderWatch {
    // It never reports a change by itself; tests that need one call MusicFolderChanged() directly.
    void Watch(const std::string& folder) override { folders.push_back(folder); }
    std::vector<std::string> folders;
};

TEST_F(FormTest, TheMusicFolderIsWatchedOnceTheGameIsFound) {
    RecordingWatch early;
    // Set before start-up, when there is no folder to name yet. The request has to be kept until
    // Form_Load has found the game, and is then made once, for the music folder and not the game
    // folder.
    form.SetFolderWatch(&early);
    EXPECT_TRUE(early.folders.empty()) << "no game folder yet";
    LoadSoundtrack();
    EXPECT_EQ(early.folders, std::vector<std::string>{core::MusicFolder(game.Path())});

    // A watch set once the window is up watches at once.
    RecordingWatch late;
    form.SetFolderWatch(&late);
    EXPECT_EQ(late.folders, std::vector<std::string>{core::MusicFolder(game.Path())});
}

TEST_F(FormTest, AChangeOfTheMusicFolderRenamesTheRowsAtOnceOutsideTheWindowsOwnCommands) {
    LoadSoundtrack();
    constexpr std::int16_t kOtherRow = 3;
    // Written straight to the disk, as another program would do it, so the window learns of it by
    // the call below and not through a command of its own.
    fakes::TempGameFolder::Put(game.Music(core::StemOf(kOtherRow)),
                               fakes::Mp3Audio('E', 2000) + fakes::ID3v1Tag("Else", "Someone"));
    form.MusicFolderChanged();
    EXPECT_EQ(Row(kOtherRow).Caption, "Someone - Else");
    EXPECT_EQ(Row(kOtherRow).State, core::SlotState::Replaced);
    // The restore elsewhere that puts the stock file back shows as well.
    fakes::TempGameFolder::Put(game.Music(core::StemOf(kReplacedRow)), "");
    // An empty file stretched to the stock size has none of the stock contents, yet the row counts
    // as Stock: the size decides here.
    std::filesystem::resize_file(game.Music(core::StemOf(kReplacedRow)),
                                 core::StockSizeOf(kReplacedRow));
    form.MusicFolderChanged();
    EXPECT_EQ(Row(kReplacedRow).State, core::SlotState::Stock);
    EXPECT_TRUE(dialogs.messages.empty()) << "re-reading the rows opens no box";
}

TEST_F(FormTest, AChangeOfTheMusicFolderDuringTheWindowsOwnCommandIsAppliedWhenItEnds) {
    LoadSoundtrack();
    constexpr std::int16_t kOtherRow = 3;
    constexpr std::int16_t kChangedRow = 5;
    const std::string chosen = config.In("chosen.mp3");
    fakes::TempGameFolder::Put(chosen, fakes::Mp3Audio('C', 2000) + fakes::ID3v1Tag("Own", "Me"));
    const std::string words = config.In("notes.mp3");
    fakes::TempGameFolder::Put(words, "just words\n");
    struct Case {
        // A command that keeps the window busy with a menu or a box, and which of the two fakes is
        // to call back while it is open.
        const char* command;
        std::function<void()> run;
        bool fromMenu;  // the change comes while the context menu is open, else while a box is
    };
    const Case cases[] = {
        {.command = "the row's menu, dismissed",
         .run = [&] { RightClick(kOtherRow); },
         .fromMenu = true},
        {.command = "Change Track's open-file dialog",
         .run =
             [&] {
                 dialogs.chosenFile = chosen;
                 RightClick(kChangedRow, ui::kChangeItem);
             },
         .fromMenu = false},
        {.command = "a dropped file that is refused with a box",
         .run = [&] { form.DropFile(kChangedRow, words); },
         .fromMenu = false},
        {.command = "the About box", .run = [&] { form.mnuHelp_Click(2); }, .fromMenu = false},
    };
    // Goes from 'a' to 'd' over the four cases, so each writes a file and a name of its own ("Tune
    // a", "Tune b" and so on). With one name for all, a caption left from the case before would
    // pass for a rename.
    char fill = 'a';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string name = std::string("Tune ") + fill;
        int changesSeen = 0;
        auto changeElsewhere = [&] {
            // A command may open more than one box and call this each time. The first call sees 0
            // and makes the change; later calls just raise the counter and leave.
            if (changesSeen++ > 0) {
                return;
            }
            // The announcement comes while the command is still running. The window must take note
            // of it without renaming the row yet, which the last check in this function holds it
            // to.
            EXPECT_TRUE(form.CommandRunning());
            fakes::TempGameFolder::Put(game.Music(core::StemOf(kOtherRow)),
                                       fakes::Mp3Audio(fill, 2000) + fakes::ID3v1Tag(name, "Band"));
            form.MusicFolderChanged();
            EXPECT_NE(Row(kOtherRow).Caption, "Band - " + name) << "renamed during the command";
        };
        (c.fromMenu ? view.whileShown : dialogs.whileShown) = changeElsewhere;
        c.run();
        // The callback refers to locals of this turn of the loop, so both hooks are emptied before
        // those go out of scope.
        view.whileShown = nullptr;
        dialogs.whileShown = nullptr;
        // Without this, a command that opened nothing would show neither the change nor the delay,
        // and the case would not have tested them.
        EXPECT_GT(changesSeen, 0) << "the change came during the command";
        EXPECT_FALSE(form.CommandRunning());
        EXPECT_EQ(Row(kOtherRow).Caption, "Band - " + name) << "renamed once it ended";
        dialogs.messages.clear();
        ++fill;
    }
    // The second case puts the file into row 5. The third drops a file of plain words on the same
    // row, which is refused, so the name has to outlast it.
    EXPECT_EQ(Row(kChangedRow).Caption, "Me - Own") << "the window's own change went in";
}

// Runs each job in place, counting them and the ones that reported progress.
class CountingJobs : public host::JobRunner {
public:
    // The job runs to its end on the caller's thread before Run() returns. The callback and the
    // cancellation are locals, so a job must not keep either. The cancellation is never raised
    // here.
    bool Run(const host::Job& job) override {
        ++run;
        bool reported = false;
        const host::Cancellation never;
        const bool answer = job({.Progress = [&](double) { reported = true; }, .Cancel = &never});
        // Counts jobs, not reports: a job that reports progress many times still adds one.
        reporting += reported ? 1 : 0;
        return answer;
    }
    int run = 0;
    int reporting = 0;
};

TEST_F(FormTest, TheStoredLoudnessChoiceDecidesEachChangeWithItsWorkRunAsJobs) {
    LoadSoundtrack();
    fakes::FakeAudioConverter converter;
    CountingJobs jobs;
    // Set after start-up, so the window has to take up the converter and the job runner for the
    // next command without loading again.
    form.SetAudio(converter);
    form.SetJobRunner(&jobs);
    const std::string chosen = config.In("quiet.mp3");
    const std::string bytes = fakes::Mp3Audio('Q', 2000) + fakes::ID3v1Tag("Quiet", "Band");
    fakes::TempGameFolder::Put(chosen, bytes);
    dialogs.chosenFile = chosen;
    constexpr std::int16_t kOtherStockRow = 0;
    // Each pair is a loudness in LUFS and a true peak in dBTP, as the boxes below print them. The
    // chosen file lies 6 dB below the stock tracks.
    converter.figures = {{chosen, {-20.0, -8.0}},
                         {game.Music(core::StemOf(kStockRow)), {-14.0, -1.0}},
                         {game.Music(core::StemOf(kOtherStockRow)), {-14.0, -1.0}}};

    // Nothing stored: the MP3 file goes in byte for byte, nothing is measured.
    RightClick(kStockRow, ui::kChangeItem);
    EXPECT_EQ(fakes::TempGameFolder::Read(game.Music(core::StemOf(kStockRow))), bytes);
    EXPECT_TRUE(converter.measured.empty());
    // The copy and the backup run as one job, which reports no progress.
    EXPECT_EQ(jobs.run, 1);
    EXPECT_EQ(jobs.reporting, 0);

    // Saved while the window is up: the choice is read from the settings at each change, not once
    // at start-up.
    ASSERT_EQ(host::SaveLoudnessMatching(settings, true), 0);
    RightClick(kOtherStockRow, ui::kChangeItem);
    ASSERT_EQ(converter.shifts.size(), 1u);
    // An MP3 file's gain moves in steps of 1.5 dB, so the 6 dB from -20.0 to -14.0 take 4 steps.
    // The peak rises by the same 6 dB, from -8.0 to the -2.0 dBTP in the box below.
    EXPECT_EQ(converter.shifts[0].steps, 4);
    EXPECT_EQ(fakes::TempGameFolder::Read(game.Music(core::StemOf(kOtherStockRow))),
              fakes::FakeAudioConverter::kShifted + core::StampedTag("quiet"));
    // Two more jobs: the stock track's measuring is one of its own, so its figure is kept even
    // when the change is then cancelled; the measuring and the shift of the chosen file are the
    // other.
    EXPECT_EQ(jobs.run, 3);
    // Whole steps reach -14.0 LUFS from -20.0; the box says where it ended.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "The new track plays at -14.0 LUFS, the stock track at -14.0 LUFS; its true peak is "
              "-2.0 dBTP.");
    // The stock figure is kept in the tool's own entries of the settings store.
    host::StoredStockFigures kept(settings);
    // The figure is looked up by the slot together with the size of its stock file.
    EXPECT_TRUE(kept.Find(kOtherStockRow, core::StockSizeOf(kOtherStockRow)).has_value());

    // A matched conversion tells what it wrote in the same box, and only there.
    constexpr std::int16_t kThirdStockRow = 1;
    // A stock row not touched so far, so it needs a figure of its own to be matched against.
    converter.figures[game.Music(core::StemOf(kThirdStockRow))] = {-14.0, -1.0};
    dialogs.chosenFile = config.In("song.flac");
    // "fLaC" is the marker at the start of a FLAC stream; the rest is filler, since the fake
    // converter does no real decoding.
    fakes::TempGameFolder::Put(dialogs.chosenFile, "fLaC" + std::string(100, 'x'));
    dialogs.messages.clear();
    RightClick(kThirdStockRow, ui::kChangeItem);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "The new track plays at -14.0 LUFS, the stock track at -14.0 LUFS; its true peak is "
              "-1.5 dBTP.\nconverted from FLAC (48 kHz mono) to MP3 44.1 kHz stereo 128 kbit/s");
}

// --- the preview ----------------------------------------------------------------------------

TEST_F(FormTest, PreviewTransitions) {
    // One click on Preview from a given state. A play answer of 0 means the device plays and
    // another value means it failed; kNoSoundOutput is a failure with its own question. The
    // default questionText serves the cases where the device merely fails.
    struct Case {
        const char* name;
        std::optional<std::int16_t> playingBefore;
        std::int16_t row;
        std::uint32_t playAnswer;
        std::optional<MsgAnswer> question;  // the answer to "try it in the outside player?"
        std::int16_t playingAfter;
        std::vector<std::string> calls;  // of the player, after the one that set the case up
        std::string questionText = ui::kCannotPlayQuestion;
    };
    // A running preview is closed before the new file is tried, so a failure then leaves nothing
    // playing: from row 7, answer 1 gives "close", "play" and -1. A missing file is noticed before
    // that, so row 2 plays on and the player gets no call at all.
    const Case cases[] = {
        {.name = "idle, plays",
         .playingBefore = std::nullopt,
         .row = kStockRow,
         .playAnswer = 0,
         .question = std::nullopt,
         .playingAfter = kStockRow,
         .calls = {"play " + WindowPath(kStockRow)}},
        {.name = "idle, device fails, No",
         .playingBefore = std::nullopt,
         .row = kStockRow,
         .playAnswer = 263,
         .question = MsgAnswer::No,
         .playingAfter = -1,
         .calls = {"play " + WindowPath(kStockRow)}},
        {.name = "playing another, plays",
         .playingBefore = kReplacedRow,
         .row = kStockRow,
         .playAnswer = 0,
         .question = std::nullopt,
         .playingAfter = kStockRow,
         .calls = {"close", "play " + WindowPath(kStockRow)}},
        {.name = "playing another, device fails",
         .playingBefore = kReplacedRow,
         .row = kStockRow,
         .playAnswer = 1,
         .question = MsgAnswer::No,
         .playingAfter = -1,
         .calls = {"close", "play " + WindowPath(kStockRow)}},
        {.name = "no sound output at all",
         .playingBefore = std::nullopt,
         .row = kStockRow,
         .playAnswer = host::kNoSoundOutput,
         .question = MsgAnswer::No,
         .playingAfter = -1,
         .calls = {"play " + WindowPath(kStockRow)},
         .questionText = ui::kNoSoundOutputQuestion},
        {.name = "no sound output while another plays",
         .playingBefore = kReplacedRow,
         .row = kStockRow,
         .playAnswer = host::kNoSoundOutput,
         .question = MsgAnswer::No,
         .playingAfter = -1,
         .calls = {"close", "play " + WindowPath(kStockRow)},
         .questionText = ui::kNoSoundOutputQuestion},
        {.name = "stop",
         .playingBefore = kStockRow,
         .row = kStockRow,
         .playAnswer = 0,
         .question = std::nullopt,
         .playingAfter = -1,
         .calls = {"close"}},
        {.name = "missing file while another plays",
         .playingBefore = 2,
         .row = kMissingRow,
         .playAnswer = 0,
         .question = std::nullopt,
         .playingAfter = 2,
         .calls = {}},
    };
    MakeSoundtrack();
    std::filesystem::remove(Music(kMissingRow));
    StoreFolder(game.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::RecordingDialogs caseDialogs;
        fakes::FakePlayer casePlayer;
        // A new window, player and dialogs for each case, as the preview state lives in the
        // window. The soundtrack and the settings are shared, since no case changes them.
        ui::frmMain caseForm({files, caseDialogs, settings, casePlayer, starter, program});
        fakes::FakeView caseView(caseForm);
        caseForm.Form_Load();
        auto click = [&](std::int16_t row) {
            caseView.choice = ui::kPreviewItem;
            caseForm.lblSong_MouseDown(row, ui::kRightButton, 0, 0.0f, 0.0f);
        };
        // The earlier preview is started by a real click, so the window's state and the player's
        // agree. The player plays when no answer is scripted.
        if (c.playingBefore) {
            click(*c.playingBefore);
            ASSERT_EQ(caseForm.PlayingIndex(), *c.playingBefore);
        }
        // Drops the "play" of the set-up and the box start-up shows for the missing row 12, so
        // that the checks see the click under test alone.
        casePlayer.calls.clear();
        caseDialogs.messages.clear();
        // Scripted after the set-up click, which would otherwise meet the failure meant for this
        // one.
        casePlayer.answers = {c.playAnswer};
        if (c.question) {
            caseDialogs.answers = {*c.question};
        }
        click(c.row);

        EXPECT_EQ(caseForm.PlayingIndex(), c.playingAfter);
        EXPECT_EQ(casePlayer.calls, c.calls);
        // Only the row that plays now is blue; every other row shows its state: the tagged
        // replacement and the missing file red, the stock files black.
        for (int i = 0; i < core::kSlotCount; ++i) {
            // Row 7 and row 12 are both red at rest. Checking every row also catches one that
            // stays blue after its preview ended.
            const std::uint32_t stateColour =
                i == kReplacedRow || i == kMissingRow ? core::kRed : core::kBlack;
            EXPECT_EQ(caseForm.ForeColor(i), i == c.playingAfter ? core::kBlue : stateColour) << i;
        }
        if (c.question) {
            ASSERT_EQ(caseDialogs.messages.size(), 1u);
            EXPECT_EQ(caseDialogs.messages[0].text, c.questionText);
            EXPECT_EQ(caseDialogs.messages[0].buttons, MsgButtons::YesNo);
        } else if (c.row == kMissingRow) {
            ASSERT_EQ(caseDialogs.messages.size(), 1u);
            EXPECT_EQ(caseDialogs.messages[0].text, "File not found.");
        } else {
            EXPECT_TRUE(caseDialogs.messages.empty());
        }
        // Whatever happened, the next menu on the row that was played reads "&Preview Track"
        // unless that row plays now.
        if (c.playingBefore && *c.playingBefore != c.playingAfter) {
            caseView.choice = -1;
            caseForm.lblSong_MouseDown(*c.playingBefore, ui::kRightButton, 0, 0.0f, 0.0f);
            EXPECT_EQ(caseView.shownMenus.back()[3].Caption, "&Preview Track");
            // Change is disabled while a row plays, so finding it enabled shows that the row was
            // fully let go.
            EXPECT_TRUE(caseView.shownMenus.back()[0].Enabled);
        }
    }
}

TEST_F(FormTest, UnloadClosesThePreviewOnlyWhenOnePlays) {
    LoadSoundtrack();
    // The fake ends the program by throwing, so the form still exists afterwards and can be
    // unloaded again below. That is why the counter reaches 2 at the end.
    EXPECT_THROW(form.Form_Unload(), ProgramEnded);
    EXPECT_TRUE(player.calls.empty());

    Preview(kStockRow);
    player.calls.clear();
    EXPECT_THROW(form.Form_Unload(), ProgramEnded);
    EXPECT_EQ(player.calls, std::vector<std::string>{"close"});
    EXPECT_EQ(program.ended, 2);
}

// --- the outside player ----------------------------------------------------------------------

class HandOffTest : public FormTest {
protected:
    // Runs before each test of this fixture. An answer other than 0 makes the device fail, and
    // that failure is what leads to the outside player.
    void SetUp() override {
        LoadSoundtrack();
        player.answers = {1};
    }
    // Previews a row whose file the device cannot play and answers Yes to the outside player.
    void HandOff(std::int16_t row, std::vector<MsgAnswer> answers = {}) {
        // The Yes must come first, because the offer of the outside player is the first question.
        // The caller's answers serve the questions after it. Assigning also drops answers left
        // over from an earlier call.
        dialogs.answers = {MsgAnswer::Yes};
        dialogs.answers.insert(dialogs.answers.end(), answers.begin(), answers.end());
        player.answers = {1};
        Preview(row);
    }
    std::string StoredCommand() {
        host::SettingValue value;
        // The default is empty text, so a value that was never written and one stored as "" both
        // come back as "".
        settings.ReadSetting(ui::kPlayerLocation, ui::kPlayerKey, "", "S", std::string(), value);
        return host::SettingText(value);
    }
};

TEST_F(HandOffTest, AStoredCommandLineGetsTheFileInEveryPlaceOfItsPlaceholder) {
    settings.WriteSetting(ui::kPlayerLocation, ui::kPlayerKey, "", "S",
                          "\"C:\\Players\\play.exe\" /add \"%1\" /then \"%1\"");
    HandOff(kStockRow);
    ASSERT_EQ(starter.starts.size(), 1u);
    const std::string file = WindowPath(kStockRow);
    // Both placeholders are filled, and the quotes around them are the stored line's own. The list
    // of paths handed to the starter still names the file once.
    EXPECT_EQ(starter.starts[0].commandLine,
              "\"C:\\Players\\play.exe\" /add \"" + file + "\" /then \"" + file + "\"");
    EXPECT_EQ(starter.starts[0].windowStyle, host::kMinimizedFocus);
    EXPECT_EQ(starter.starts[0].toolPaths, std::vector<std::string>{file});
    EXPECT_EQ(starter.starts[0].workingFolder, "");
    // With a line stored, the offer is the only question; the folder is not asked for.
    EXPECT_EQ(Texts(), std::vector<std::string>{ui::kCannotPlayQuestion});
    EXPECT_EQ(form.PlayingIndex(), -1);
}

TEST_F(HandOffTest, WithoutAStoredCommandLineThePlayerFolderIsAskedFor) {
    fakes::ScratchFolder playerFolder;
    // An empty file will do: the folder is accepted because a file of that name is there, not for
    // what it holds.
    fakes::TempGameFolder::Put(playerFolder.In("winamp.exe"), "");
    const std::string question = ui::kPlayerNotFoundQuestion;
    struct Case {
        const char* name;
        std::vector<MsgAnswer> answers;
        std::vector<std::string> picked;
        std::vector<std::string> messagesAfterQuestion;
        std::string stored;  // and started, with the file in place of its placeholder
    };
    const std::string right = playerFolder.Path();
    // The stored line is the picked folder, a separator, the program's name and the quoted
    // placeholder. The separator is added without looking, so a folder picked with one at its end
    // gives two in a row.
    const Case cases[] = {
        {"answered No", {MsgAnswer::No}, {}, {question}, ""},
        {"picker cancelled", {MsgAnswer::Yes}, {}, {question}, ""},
        {"folder without the player",
         {MsgAnswer::Yes},
         {config.Path()},
         {question, ui::kPlayerNotInFolderMessage},
         ""},
        {"the right folder",
         {MsgAnswer::Yes},
         {right},
         {question},
         "\"" + right + fakes::kSeparator + "winamp.exe\" \"%1\""},
        {"a folder with a trailing separator is used as it is",
         {MsgAnswer::Yes},
         {right + fakes::kSeparator},
         {question},
         "\"" + right + fakes::kSeparator + fakes::kSeparator + "winamp.exe\" \"%1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty text counts as no player stored. Without this reset, the line saved by one case
        // would answer for the next one and no question would come.
        settings.WriteSetting(ui::kPlayerLocation, ui::kPlayerKey, "", "S", "");
        starter.starts.clear();
        dialogs.messages.clear();
        dialogs.folderPrompts.clear();
        dialogs.chosenFolders.assign(c.picked.begin(), c.picked.end());
        HandOff(kReplacedRow, c.answers);

        std::vector<std::string> expected = {ui::kCannotPlayQuestion};
        expected.insert(expected.end(), c.messagesAfterQuestion.begin(),
                        c.messagesAfterQuestion.end());
        EXPECT_EQ(Texts(), expected);
        EXPECT_EQ(StoredCommand(), c.stored);
        if (c.stored.empty()) {
            EXPECT_TRUE(starter.starts.empty());
        } else {
            EXPECT_EQ(dialogs.folderPrompts, std::vector<std::string>{ui::kPlayerFolderPrompt});
            ASSERT_EQ(starter.starts.size(), 1u);
            const std::string file = WindowPath(kReplacedRow);
            // The stored line ends in the placeholder with its quotes, four characters, which are
            // cut off and replaced by the quoted file: "F/winamp.exe" "%1" becomes "F/winamp.exe"
            // "song".
            EXPECT_EQ(starter.starts[0].commandLine,
                      c.stored.substr(0, c.stored.size() - 4) + "\"" + file + "\"");
        }
    }
}

TEST_F(HandOffTest, WithoutAStoredCommandLineTheDesktopsPlayerIsUsedBeforeAnyQuestion) {
    const std::string file = WindowPath(kStockRow);
    const std::string stored = "\"C:\\Players\\play.exe\" \"%1\"";
    struct Case {
        const char* name;
        std::string stored;
        std::string desktopLine;
        bool desktopAsked;
        std::vector<std::string> texts;  // after the question whether to try the outside player
        std::string started;             // the one command line started; empty for none
    };
    // The order of the sources: a stored line, then the desktop's player, then the question for a
    // folder. With a stored line the desktop must not even be asked, though it has an answer
    // ready.
    const Case cases[] = {
        {"the desktop's player, no question",
         "",
         "\"/usr/bin/player\" --play \"%1\"",
         true,
         {},
         "\"/usr/bin/player\" --play \"" + file + "\""},
        {"a stored line comes first",
         stored,
         "\"/usr/bin/player\" \"%1\"",
         false,
         {},
         "\"C:\\Players\\play.exe\" \"" + file + "\""},
        {"no desktop player: the folder is asked for",
         "",
         "",
         true,
         {ui::kPlayerNotFoundQuestion},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.WriteSetting(ui::kPlayerLocation, ui::kPlayerKey, "", "S", c.stored);
        desktop.line = c.desktopLine;
        desktop.asked.clear();
        starter.starts.clear();
        dialogs.messages.clear();
        // The No is for the folder question, which comes up in the last case. In the others it
        // stays unused, and the next HandOff() overwrites it.
        HandOff(kStockRow, {MsgAnswer::No});

        std::vector<std::string> expected = {ui::kCannotPlayQuestion};
        expected.insert(expected.end(), c.texts.begin(), c.texts.end());
        EXPECT_EQ(Texts(), expected);
        // The desktop is asked about the very file to be played, in the window's own spelling of
        // the path.
        EXPECT_EQ(desktop.asked,
                  c.desktopAsked ? std::vector<std::string>{file} : std::vector<std::string>{});
        // The desktop's choice is the desktop's: nothing is stored for it.
        EXPECT_EQ(StoredCommand(), c.stored);
        if (c.started.empty()) {
            EXPECT_TRUE(starter.starts.empty());
            continue;
        }
        ASSERT_EQ(starter.starts.size(), 1u);
        EXPECT_EQ(starter.starts[0].commandLine, c.started);
        EXPECT_EQ(starter.starts[0].windowStyle, host::kMinimizedFocus);
        EXPECT_EQ(starter.starts[0].toolPaths, std::vector<std::string>{file});
    }
}

TEST_F(HandOffTest, WithoutSoundOutputTheHandOffIsStillOffered) {
    desktop.line = "\"/usr/bin/player\" \"%1\"";
    dialogs.answers = {MsgAnswer::Yes};
    // Scripted by hand, since HandOff() would set an ordinary device failure. The question differs
    // from that one, but a Yes leads to the same hand-off.
    player.answers = {host::kNoSoundOutput};
    Preview(kStockRow);
    EXPECT_EQ(Texts(), std::vector<std::string>{ui::kNoSoundOutputQuestion});
    ASSERT_EQ(starter.starts.size(), 1u);
    EXPECT_EQ(starter.starts[0].commandLine,
              "\"/usr/bin/player\" \"" + WindowPath(kStockRow) + "\"");
    EXPECT_EQ(form.PlayingIndex(), -1);
}

TEST_F(HandOffTest, ADesktopPlayerThatCannotStartIsShownUnderTheContextTitle) {
    desktop.line = "\"/nonexistent/player\" \"%1\"";
    starter.failure = "Cannot start \"/nonexistent/player\": No such file or directory";
    HandOff(kStockRow);
    // The offer comes first, then the starter's text word for word. The start fails inside the
    // menu's command, so the box has that command's title.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, starter.failure);
    EXPECT_EQ(dialogs.messages[1].title, "err_mnuContext");
    // A desktop player that failed must not end up stored, or it would come first at the next
    // hand-off.
    EXPECT_EQ(StoredCommand(), "");
}

TEST_F(HandOffTest, APlayerThatCannotStartIsShownUnderTheContextTitle) {
    // The line comes from the store this time, and a failed start is to be shown in the same way
    // as for the desktop's player.
    settings.WriteSetting(ui::kPlayerLocation, ui::kPlayerKey, "", "S", "missing \"%1\"");
    starter.failure = "Cannot start \"missing\": No such file or directory";
    HandOff(kStockRow);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, starter.failure);
    EXPECT_EQ(dialogs.messages[1].title, "err_mnuContext");
}

// --- the File and Help menus -------------------------------------------------------------------

TEST_F(FormTest, LaunchTheGameStartsItsExecutableEachTime) {
    LoadSoundtrack();
    form.mnuFile_Click(0);
    // The second click must start the game again; the window does not remember that it has been
    // started.
    form.mnuFile_Click(0);
    const std::string game = core::GameExecutable(form.GameFolder());
    ASSERT_EQ(starter.starts.size(), 2u);
    for (const auto& start : starter.starts) {
        // The path is quoted in the command line and bare in toolPaths.
        EXPECT_EQ(start.commandLine, "\"" + game + "\"");
        EXPECT_EQ(start.windowStyle, host::kNormalFocus);
        EXPECT_EQ(start.toolPaths, std::vector<std::string>{game});
        // The game is started in its own folder, unlike the player and the readme, whose working
        // folder is left empty.
        EXPECT_EQ(start.workingFolder, form.GameFolder());
    }
    // Two empty texts would also be equal, so this keeps the check of the working folder from
    // passing for nothing.
    EXPECT_FALSE(form.GameFolder().empty());
    EXPECT_EQ(program.ended, 0);
}

TEST_F(FormTest, AProgramThatCannotStartIsReportedAndTheToolGoesOn) {
    LoadSoundtrack();
    // The file has to exist, as the Help item does nothing without it, and then there would be one
    // box instead of two.
    fakes::TempGameFolder::Put(config.In("readme.txt"), "Read me");
    program.toolFolder = config.Path();
    starter.failure = "Cannot start: Permission denied";
    form.mnuFile_Click(0);
    form.mnuHelp_Click(0);
    EXPECT_EQ(Texts(), std::vector<std::string>(2, starter.failure));
    // Failures from the File and Help menus have the program's title, not the "err_mnuContext" of
    // the row commands.
    EXPECT_EQ(dialogs.messages[0].title, host::kAppTitle);
    EXPECT_EQ(program.ended, 0);
}

TEST_F(FormTest, TheReadmeOpensInTheEditorOnlyWhenItIsThere) {
    LoadSoundtrack();
    fakes::ScratchFolder tool;
    // The blank in the name shows whether the path is quoted in the editor's command line.
    const std::string folder = tool.In("My Tools");
    std::filesystem::create_directory(folder);
    program.toolFolder = folder;
    // No readme yet: the click is passed over in silence, without a start and without a box.
    form.mnuHelp_Click(0);
    EXPECT_TRUE(starter.starts.empty());
    EXPECT_TRUE(dialogs.messages.empty());

    fakes::TempGameFolder::Put(folder + fakes::kSeparator + "readme.txt", "Read me");
    form.mnuHelp_Click(0);
    ASSERT_EQ(starter.starts.size(), 1u);
    const std::string readme = folder + fakes::kSeparator + "readme.txt";
    EXPECT_EQ(starter.starts[0].commandLine, "notepad.exe \"" + readme + "\"");
    EXPECT_EQ(starter.starts[0].windowStyle, host::kNormalFocus);
    EXPECT_EQ(starter.starts[0].toolPaths, std::vector<std::string>{readme});
    // The readme opens from the tool's own working folder, as the player hand-off does.
    EXPECT_EQ(starter.starts[0].workingFolder, "");
}

TEST_F(FormTest, TheAboutBoxHasTwoLinesWithAnEmptyLineBetween) {
    LoadSoundtrack();
    form.mnuHelp_Click(2);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const std::string& text = dialogs.messages[0].text;
    // The gap is two line ends, four characters, so the second line starts at gap + 4. For
    // "AB\r\n\r\nCD" the gap is at 2 and the second line at 6, inside the length of 8.
    const std::size_t gap = text.find("\r\n\r\n");
    ASSERT_NE(gap, std::string::npos);
    EXPECT_GT(gap, 0u);
    EXPECT_LT(gap + 4, text.size());
    // No line end after the gap and, by the next check, none before it: together they leave
    // exactly one line on either side.
    EXPECT_EQ(text.find('\n', gap + 4), std::string::npos);
    EXPECT_EQ(text.substr(0, gap).find('\n'), std::string::npos);
    EXPECT_EQ(dialogs.messages[0].buttons, MsgButtons::OK);
    EXPECT_EQ(dialogs.messages[0].title, host::kAppTitle);
}

TEST_F(FormTest, ExitUnloadsTheWindowWhichStopsThePreview) {
    LoadSoundtrack();
    Preview(kStockRow);
    // Removes the "play" call, so the list below holds what the exit itself did.
    player.calls.clear();
    // The exit goes through the view's unload, which leads to the same closing steps as
    // Form_Unload. Ending the program directly would leave the preview open.
    EXPECT_THROW(form.mnuFile_Click(2), ProgramEnded);
    EXPECT_EQ(view.unloads, 1);
    EXPECT_EQ(player.calls, std::vector<std::string>{"close"});
}

TEST_F(FormTest, MenuItemsWithoutACommandDoNothing) {
    LoadSoundtrack();
    // Both menus have commands at 0 and 2. The numbers tried are the one between them, the one
    // after them and -1, and none may throw or open anything.
    for (std::int16_t index : {1, 3, -1}) {
        form.mnuFile_Click(index);
        form.mnuHelp_Click(index);
    }
    // In the context menu, 2 is the separator between Restore and Preview, and 4 lies past the
    // last item.
    for (std::int16_t index : {2, 4, -1}) {
        form.mnuContext_Click(index);
    }
    EXPECT_TRUE(starter.starts.empty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(player.calls.empty());
    EXPECT_EQ(view.unloads, 0);
}

}  // namespace
