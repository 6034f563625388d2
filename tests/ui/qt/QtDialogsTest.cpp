// The Qt message boxes, file dialog and folder picker, driven on the offscreen platform.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "fakes/ScratchFolder.h"
#include "ui/RenderedDialogs.h"
#include "ui/qt/QtDialogs.h"

namespace {

const std::string kFilter = std::string("MP3 Files") + '\0' + "*.mp3";

TEST(QtDialogsTest, TheOpenDialogShowsItsTitleNameAndFilterAndAnswersThePath) {
    fakes::ScratchFolder scratch;
    const std::string folder = std::filesystem::canonical(scratch.Path()).string();
    const std::string song = folder + "/my song.mp3";
    fakes::ScratchFolder::Put(song, "mp3");
    ui::QtDialogs dialogs;

    std::string title, name;
    QStringList filters;
    QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle().toStdString();
        filters = dialog->nameFilters();
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        name = edit->text().toStdString();
        edit->setText(QStringLiteral("my song.mp3"));
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(dialogs.ShowOpenDialog(1, "Select A File", "*.mp3", kFilter, folder, "*.mp3"), song);
    EXPECT_EQ(title, "Select A File");
    EXPECT_EQ(name, "*.mp3");
    EXPECT_EQ(filters, QStringList{QStringLiteral("MP3 Files (*.mp3)")});
}

TEST(QtDialogsTest, TheOpenDialogLetsANameThatDoesNotExistThrough) {
    fakes::ScratchFolder scratch;
    const std::string folder = std::filesystem::canonical(scratch.Path()).string();
    ui::QtDialogs dialogs;
    QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("not there.mp3"));
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(dialogs.ShowOpenDialog(1, "Select A File", "*.mp3", kFilter, folder, "*.mp3"),
              folder + "/not there.mp3");
}

TEST(QtDialogsTest, CancelAndOtherModesAnswerEmptyText) {
    ui::QtDialogs dialogs;
    for (std::int16_t mode : {0, 2}) {
        EXPECT_EQ(dialogs.ShowOpenDialog(mode, "Select A File", "*.mp3", kFilter, "", "*.mp3"), "");
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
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
    const std::string game = std::filesystem::canonical(scratch.Path()).string() + "/Gravix 3";
    std::filesystem::create_directory(game);
    ui::QtDialogs dialogs;
    const std::string prompt = "Select the path whre your Gravix 3 game resides:";

    std::string title;
    QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle().toStdString();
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
            box->button(c.press)->click();
        });
        EXPECT_EQ(dialogs.MsgBox("Line one\r\n\r\nCaf\xE9", c.buttons, "err_mnuContext"), c.answer);
        EXPECT_EQ(title, "err_mnuContext");
        EXPECT_EQ(text, "Line one\n\nCaf\xC3\xA9");
        EXPECT_EQ(offered, c.buttons == host::MsgButtons::OK
                               ? QMessageBox::StandardButtons(QMessageBox::Ok)
                               : QMessageBox::Yes | QMessageBox::No);
    }
}

TEST(QtDialogsTest, TheWindowIsBroughtUpToDateBeforeEachBox) {
    int updates = 0;
    int updatesWhileShown = -1;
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
    EXPECT_EQ(updatesWhileShown, 1) << "-1: no box was shown";
    EXPECT_EQ(updates, 1);
}

TEST(QtNameFilterTest, PairsOfDescriptionAndPatternBecomeQtFilters) {
    EXPECT_EQ(ui::QtNameFilter(kFilter), "MP3 Files (*.mp3)");
    EXPECT_EQ(ui::QtNameFilter(std::string("Music\0*.mp3;*.mus\0All\0*.*\0", 27)),
              "Music (*.mp3 *.mus);;All (*.*)");
    EXPECT_EQ(ui::QtNameFilter(""), "");
}

}  // namespace
