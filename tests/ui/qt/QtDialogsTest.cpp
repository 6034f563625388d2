// The Qt message boxes, file dialog and folder picker, driven on the offscreen platform.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fakes/ScratchFolder.h"
#include "ui/RenderedDialogs.h"
#include "ui/qt/QtDialogs.h"

namespace {

// The filter that Change Track passes on Linux.
const std::string kFilter =
    std::string("MP3 Files") + '\0' + "*.mp3" + '\0' + "All files" + '\0' + "*" + '\0';

// Accepts the open dialog with `typed` in its name box, once it is up. A message that the dialog
// shows instead is closed and its text kept in `message`, and the dialog is then cancelled, so a
// refused name ends the call instead of holding the test.
void TypeAndAccept(const QString& typed, QString& message) {
    // ShowOpenDialog blocks in its own event loop, so this timer has to be set before the call and
    // fires while the dialog is up. `typed` is copied because this function has returned by then;
    // `message` is a reference and belongs to the caller.
    QTimer::singleShot(50, [typed, &message] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Finds the name box by the object name Qt gives it in its own file dialog; a native
        // dialog has no such child widget.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(typed);
        // Queued before the accept, because a refused name opens a message box inside accept,
        // which does not return until that box is closed. The timer runs in the box's event loop
        // and closes it.
        QTimer::singleShot(50, [&message] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                message = box->text();
                box->accept();
            }
        });
        // QFileDialog makes accept protected, so the call goes through QDialog, where it is
        // public. It is virtual, so the file dialog's own checks still run.
        static_cast<QDialog*>(dialog)->accept();
        // Still visible after accept means the name was refused; rejecting ends the modal loop, so
        // ShowOpenDialog can return.
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
}

TEST(QtDialogsTest, TheOpenDialogShowsItsTitleNameAndFilterAndAnswersThePath) {
    fakes::ScratchFolder scratch;
    // Resolves symbolic links in the scratch path, so the path expected here matches the dialog's
    // answer as text.
    const std::string folder = std::filesystem::canonical(scratch.Path()).string();
    const std::string song = folder + "/my song.mp3";
    fakes::ScratchFolder::Put(song, "mp3");
    ui::QtDialogs dialogs;

    std::string title, name;
    QStringList filters;
    QString selectedFilter;
    // Stays empty if the timer's body never gets to the dialog, so the comparison with
    // ExistingFile then fails instead of reading an unset value.
    std::optional<QFileDialog::FileMode> mode;
    QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle().toStdString();
        filters = dialog->nameFilters();
        selectedFilter = dialog->selectedNameFilter();
        mode = dialog->fileMode();
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        name = edit->text().toStdString();
        // Only the bare name is typed; the full path expected below shows that it is resolved
        // against `folder`.
        edit->setText(QStringLiteral("my song.mp3"));
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(dialogs.ShowOpenDialog(1, "Select A File", "*.mp3", kFilter, folder, "*.mp3"), song);
    EXPECT_EQ(title, "Select A File");
    EXPECT_EQ(name, "*.mp3");
    EXPECT_EQ(filters,
              (QStringList{QStringLiteral("MP3 Files (*.mp3)"), QStringLiteral("All files (*)")}));
    EXPECT_EQ(selectedFilter, QStringLiteral("MP3 Files (*.mp3)")) << "MP3 files come first";
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
}

TEST(QtDialogsTest, TheOpenDialogRefusesANameThatDoesNotExistWithItsMessage) {
    fakes::ScratchFolder scratch;
    const std::string folder = std::filesystem::canonical(scratch.Path()).string();
    ui::QtDialogs dialogs;
    bool refused = false;
    bool stillShown = false;
    QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("not there.mp3"));
        // The message comes up inside the accept and holds it until it is closed.
        QTimer::singleShot(50, [&refused] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                refused = true;
                box->accept();
            }
        });
        static_cast<QDialog*>(dialog)->accept();
        // Read before the reject below, which hides the dialog in any case.
        stillShown = dialog->isVisible();
        dialog->reject();
    });
    EXPECT_EQ(dialogs.ShowOpenDialog(1, "Select A File", "*.mp3", kFilter, folder, "*.mp3"), "");
    EXPECT_TRUE(refused) << "no message for a name that does not exist";
    EXPECT_TRUE(stillShown) << "the dialog closed on a name that does not exist";
}

// The suffixed file wins even when the bare name exists too: "song" beside "song.mp3" answers
// "song.mp3". A name that already has a suffix is left as typed, so "song.ogg" is chosen although
// "song.ogg.mp3" is there.
TEST(QtDialogsTest, TheOpenDialogAddsTheDefaultExtensionOnlyToReachAnExistingFile) {
    const struct {
        const char* typed;
        std::vector<std::string> present;
        std::string chosen;
    } cases[] = {
        {"song", {"song.mp3"}, "song.mp3"},
        {"song", {"song"}, "song"},
        {"song", {"song", "song.mp3"}, "song.mp3"},
        {"song.ogg", {"song.ogg", "song.ogg.mp3"}, "song.ogg"},
    };
    for (const auto& c : cases) {
        // The parentheses make " with " + std::string come first; `c.typed + " with "` would add
        // two pointers and not compile. Only the first file is named, so the second and third
        // cases both read "song with song".
        SCOPED_TRACE(c.typed + (" with " + c.present.front()));
        // A new folder for each case, since a "song.mp3" left from the first would change the
        // answer of the second.
        fakes::ScratchFolder scratch;
        const std::string folder = std::filesystem::canonical(scratch.Path()).string();
        for (const std::string& name : c.present) {
            fakes::ScratchFolder::Put(folder + "/" + name, "mp3");
        }
        ui::QtDialogs dialogs;
        QString message;
        TypeAndAccept(QString::fromUtf8(c.typed), message);
        EXPECT_EQ(dialogs.ShowOpenDialog(1, "Select A File", "*.mp3", kFilter, folder, "*.mp3"),
                  folder + "/" + c.chosen);
        EXPECT_EQ(message, QString()) << "refused";
    }
}

TEST(WithDefaultSuffixTest, TheSuffixIsAddedOnlyToANameWithoutOneWhoseFileExists) {
    fakes::ScratchFolder scratch;
    const QString folder =
        QString::fromStdString(std::filesystem::canonical(scratch.Path()).string()) + '/';
    for (const char* name : {"song.mp3", "plain", "tune.ogg", "tune.ogg.mp3", "album.mp3"}) {
        fakes::ScratchFolder::Put((folder + name).toStdString(), "mp3");
    }
    // A folder "album" next to the file "album.mp3": the typed name already means the folder, so
    // it must stay as it is, unlike a plain file, which gives way to the suffixed one.
    std::filesystem::create_directory((folder + "album").toStdString());
    const struct {
        const char* typed;
        const char* chosen;
    } cases[] = {
        {"song", "song.mp3"},     {"plain", "plain"},       {"missing", "missing"},
        {"tune.ogg", "tune.ogg"}, {"song.mp3", "song.mp3"}, {"album", "album"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::WithDefaultSuffix(folder + c.typed, QStringLiteral("mp3")), folder + c.chosen)
            << c.typed;
    }
    // "song.mp3" exists here, so only the empty suffix keeps the name unchanged.
    EXPECT_EQ(ui::WithDefaultSuffix(folder + "song", QString()), folder + "song")
        << "no default extension";
}

TEST(QtDialogsTest, CancelAndOtherModesAnswerEmptyText) {
    ui::QtDialogs dialogs;
    // No timer is set for these modes, so the call must return by itself; a dialog opened here
    // would wait with nobody to close it.
    for (std::int16_t mode : {0, 2}) {
        EXPECT_EQ(dialogs.ShowOpenDialog(mode, "Select A File", "*.mp3", kFilter, "", "*.mp3"), "");
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // Tells an empty answer that comes from cancelling apart from one given without showing a
    // dialog.
    bool shown = false;
    QTimer::singleShot(50, [&] {
        if (auto* dialog = QApplication::activeModalWidget()) {
            shown = true;
            qobject_cast<QDialog*>(dialog)->reject();
        }
    });
    EXPECT_EQ(dialogs.ShowOpenDialog(1, "Select A File", "*.mp3", kFilter, "", "*.mp3"), "");
    EXPECT_TRUE(shown);
}

TEST(QtDialogsTest, TheFolderPickerShowsItsPromptAndAnswersARealFolder) {
    fakes::ScratchFolder scratch;
    // canonical needs a path that exists, so it is applied to the scratch folder and the game
    // folder's name is added afterwards.
    const std::string game = std::filesystem::canonical(scratch.Path()).string() + "/Gravix 3";
    std::filesystem::create_directory(game);
    ui::QtDialogs dialogs;
    const std::string prompt = "Select the path whre your Gravix 3 game resides:";

    std::string title;
    QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle().toStdString();
        // Moves the dialog into the folder without picking an entry; accepting then answers the
        // folder it stands in.
        dialog->setDirectory(QString::fromStdString(game));
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(dialogs.BrowseFolder(prompt), game);
    EXPECT_EQ(title, prompt);

    QTimer::singleShot(50, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
    });
    EXPECT_EQ(dialogs.BrowseFolder(prompt), "");
}

TEST(QtDialogsTest, MessageBoxesCarryTheirTitleButtonsAndTheAnswer) {
    ui::QtDialogs dialogs;
    struct Case {
        host::MsgButtons buttons;
        QMessageBox::StandardButton press;
        host::MsgAnswer answer;
    };
    const Case cases[] = {
        {host::MsgButtons::OK, QMessageBox::Ok, host::MsgAnswer::OK},
        {host::MsgButtons::YesNo, QMessageBox::Yes, host::MsgAnswer::Yes},
        {host::MsgButtons::YesNo, QMessageBox::No, host::MsgAnswer::No},
    };
    for (const Case& c : cases) {
        std::string title, text;
        QMessageBox::StandardButtons offered;
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle().toStdString();
            text = box->text().toStdString();
            offered = box->standardButtons();
            // Clicks the real button, so the answer goes through the box's own result and its
            // translation to MsgAnswer.
            box->button(c.press)->click();
        });
        // The text goes in with CRLF line ends and a single-byte é (E9); the box must hold plain
        // LF and the same letter, which reads back as UTF-8 C3 A9.
        EXPECT_EQ(dialogs.MsgBox("Line one\r\n\r\nCaf\xE9", c.buttons, "err_mnuContext"), c.answer);
        EXPECT_EQ(title, "err_mnuContext");
        EXPECT_EQ(text, "Line one\n\nCaf\xC3\xA9");
        // Compares the whole set of buttons, so an extra one fails as well as a missing one.
        EXPECT_EQ(offered, c.buttons == host::MsgButtons::OK
                               ? QMessageBox::StandardButtons(QMessageBox::Ok)
                               : QMessageBox::Yes | QMessageBox::No);
    }
}

TEST(QtDialogsTest, TheWindowIsBroughtUpToDateBeforeEachBox) {
    int updates = 0;
    int updatesWhileShown = -1;
    // Declared before the wrapper that is built on it, so it is destroyed after it.
    ui::QtDialogs boxes;
    ui::RenderedDialogs dialogs(boxes, [&updates] { ++updates; });
    // What counts is that the window was up to date while the box was up, so the count is taken
    // then.
    QTimer::singleShot(50, [&updates, &updatesWhileShown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            updatesWhileShown = updates;
            box->button(QMessageBox::Ok)->click();
        }
    });
    dialogs.MsgBox("x", host::MsgButtons::OK, "t");
    // A 0 here would mean the box came up before the update; the total checked next shows that
    // closing the box adds no second one.
    EXPECT_EQ(updatesWhileShown, 1) << "-1: no box was shown";
    EXPECT_EQ(updates, 1);
}

TEST(QtNameFilterTest, PairsOfDescriptionAndPatternBecomeQtFilters) {
    EXPECT_EQ(ui::QtNameFilter(kFilter), "MP3 Files (*.mp3);;All files (*)");
    // The length is given because the constructor would otherwise stop at the first null. 9 + 1 +
    // 5 = 15 leaves out the closing null, so the last pattern must be accepted without one.
    EXPECT_EQ(ui::QtNameFilter(std::string("MP3 Files\0*.mp3", 15)), "MP3 Files (*.mp3)");
    // 27 counts the 26 written characters and the literal's own terminator, so the list ends in
    // two nulls and must not yield an empty third filter. The semicolon between patterns becomes a
    // space.
    EXPECT_EQ(ui::QtNameFilter(std::string("Music\0*.mp3;*.mus\0All\0*.*\0", 27)),
              "Music (*.mp3 *.mus);;All (*.*)");
    EXPECT_EQ(ui::QtNameFilter(""), "");
}

}  // namespace
