// The real Qt window on the offscreen platform: geometry, captions, fonts, colours, menus, and the
// mouse buttons that open the context menu.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>

#include "core/Catalogue.h"
#include "fakes/FakeWindowHost.h"
#include "fakes/ID3Builder.h"
#include "fakes/IndexCaptions.h"
#include "fakes/Mp3Frames.h"
#include "fakes/RecordingDialogs.h"
#include "fakes/TempGameFolder.h"
#include "fakes/WindowTestHost.h"
#include "host/GameLocation.h"
#include "host/posix/IniProfile.h"
#include "host/posix/PosixFileSearch.h"
#include "host/posix/PosixFileSystem.h"
#include "host/posix/SqliteRegistry.h"
#include "ui/frmMain.h"
#include "ui/qt/FormView.h"

namespace {

constexpr int kReplacedRow = 7;

// The process as the window's tests see it: ending it is only counted.
class CountingProgram : public ui::ProgramControl {
public:
    void EndProgram() override { ++ended; }
    std::string ToolFolder() override { return "/nonexistent"; }
    int ended = 0;
};

// The captions and enabled flags of a menu's items, separators as "-".
std::vector<std::pair<std::string, bool>> Items(const QMenu* menu) {
    std::vector<std::pair<std::string, bool>> items;
    for (const QAction* action : menu->actions()) {
        items.emplace_back(action->isSeparator() ? "-" : action->text().toStdString(),
                           action->isEnabled());
    }
    return items;
}

class FormViewTest : public ::testing::Test, protected fakes::WindowTestHost<CountingProgram> {
protected:
    void SetUp() override {
        MakeSoundtrack(kReplacedRow, "Caf\xE9", "Song");
        host::SaveInstallPath(settings, game.Path());
        form.Form_Load();
        view = std::make_unique<ui::FormView>(form);
        view->show();
    }

    // Presses `button` on a label and answers the items of the menu that popped up, if one did;
    // the menu item `choose` is then chosen with the keyboard, or the menu dismissed.
    std::optional<std::vector<std::pair<std::string, bool>>> Press(QWidget* label,
                                                                   Qt::MouseButton button,
                                                                   int choose = -1) {
        std::optional<std::vector<std::pair<std::string, bool>>> shown;
        QTimer::singleShot(50, [this, &shown, choose] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shown = Items(menu);
                menuAt = menu->pos();
                if (choose >= 0) {
                    menu->setActiveAction(menu->actions()[choose]);
                    QTest::keyClick(menu, Qt::Key_Return);
                } else {
                    menu->close();
                }
            }
        });
        QTest::mousePress(label, button, Qt::NoModifier, QPoint(2, 2));
        // A press that opens no menu returns at once; let the timer run out all the same.
        QTest::qWait(100);
        return shown;
    }

    ui::frmMain form{Services()};
    std::unique_ptr<ui::FormView> view;
    QPoint menuAt;  // where the last menu popped up, on the screen
};

TEST_F(FormViewTest, TheWindowHasItsFixedSizeCaptionAndNoMinimiseOrMaximiseButton) {
    EXPECT_EQ(view->windowTitle().toStdString(), "GRVX3 Soundtrack Editor");
    EXPECT_EQ(view->Client()->size(), QSize(279, 345));
    const int menuHeight = view->menuBar()->sizeHint().height();
    EXPECT_EQ(view->size(), QSize(279, 345 + menuHeight));
    EXPECT_EQ(view->minimumSize(), view->maximumSize());
    EXPECT_EQ(view->Client()->mapTo(view.get(), QPoint(0, 0)), QPoint(0, menuHeight));
    const Qt::WindowFlags flags = view->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    const QList<QSize> iconSizes = view->windowIcon().availableSizes();
    ASSERT_FALSE(iconSizes.isEmpty());
    EXPECT_EQ(iconSizes.front(), QSize(32, 32));
}

TEST_F(FormViewTest, LabelsSitAtTheirPositionsWithTheirCaptionsAndFonts) {
    for (int i = 0; i < core::kSlotCount; ++i) {
        SCOPED_TRACE(i);
        const QLabel* number = view->IndexLabelAt(i);
        const QLabel* song = view->SongLabelAt(i);
        EXPECT_EQ(number->text().toStdString(), fakes::kIndexCaptions[i]);
        EXPECT_EQ(number->geometry().topLeft(), QPoint(8, 8 + 16 * i));
        EXPECT_EQ(song->geometry().topLeft(), QPoint(32, 8 + 16 * i));
        for (const QLabel* label : {number, song}) {
            EXPECT_EQ(label->height(), 13);
            EXPECT_EQ(label->width(), label->sizeHint().width());
            EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 8.25);
        }
        EXPECT_TRUE(number->font().bold());
        EXPECT_FALSE(song->font().bold());
        EXPECT_FALSE(song->font().italic());
    }
    EXPECT_EQ(view->Hint()->text().toStdString(), "* right click track to edit");
    EXPECT_EQ(view->Hint()->geometry().topLeft(), QPoint(160, 328));
    EXPECT_TRUE(view->Hint()->font().italic());
}

TEST_F(FormViewTest, RowsShowTheirNamesDecodedInTheirColours) {
    EXPECT_EQ(view->SongLabelAt(0)->text().toStdString(), core::TitleOf(0));
    // The tag's byte 0xE9 is shown as the code page's letter.
    EXPECT_EQ(view->SongLabelAt(kReplacedRow)->text().toStdString(), "Caf\xC3\xA9 - Song");
    auto colour = [this](int row) {
        return view->SongLabelAt(row)->palette().color(QPalette::WindowText);
    };
    EXPECT_EQ(colour(0), QColor(0, 0, 0));
    EXPECT_EQ(colour(kReplacedRow), QColor(255, 0, 0));

    ASSERT_TRUE(Press(view->SongLabelAt(3), Qt::RightButton, ui::kPreviewItem).has_value());
    EXPECT_EQ(player.calls.size(), 1u);
    EXPECT_EQ(colour(3), QColor(0, 0, 255));
    ASSERT_TRUE(Press(view->IndexLabelAt(3), Qt::RightButton, ui::kPreviewItem).has_value());
    EXPECT_EQ(player.calls.back(), "close");
    EXPECT_EQ(colour(3), QColor(0, 0, 0));
}

TEST_F(FormViewTest, TheMenuBarHasFileAndHelpWithTheirItems) {
    const QList<QAction*> menus = view->menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text().toStdString(), "&File");
    EXPECT_EQ(menus[1]->text().toStdString(), "&Help");
    using Items = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(::Items(menus[0]->menu()),
              (Items{{"&Launch the Game", true}, {"-", true}, {"E&xit", true}}));
    EXPECT_EQ(::Items(menus[1]->menu()),
              (Items{{"&Readme.txt", true}, {"-", true}, {"&About", true}}));

    menus[1]->menu()->actions()[2]->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, ui::kAboutText);
    menus[0]->menu()->actions()[2]->trigger();
    EXPECT_EQ(program.ended, 1);
    EXPECT_FALSE(view->isVisible());
}

TEST_F(FormViewTest, ARightPressOnANumberOrANameOpensTheSameMenu) {
    using Items = std::vector<std::pair<std::string, bool>>;
    const Items replacedMenu = {
        {"&Change Track", true}, {"&Restore Track", true}, {"-", true}, {"&Preview Track", true}};
    const auto onNumber = Press(view->IndexLabelAt(kReplacedRow), Qt::RightButton);
    ASSERT_TRUE(onNumber.has_value());
    EXPECT_EQ(*onNumber, replacedMenu);
    EXPECT_EQ(menuAt, view->IndexLabelAt(kReplacedRow)->mapToGlobal(QPoint(2, 2)))
        << "the menu pops up at the mouse";
    EXPECT_EQ(form.SelectedIndex(), kReplacedRow);
    const auto onName = Press(view->SongLabelAt(kReplacedRow), Qt::RightButton);
    ASSERT_TRUE(onName.has_value());
    EXPECT_EQ(*onName, replacedMenu);

    const auto onStock = Press(view->SongLabelAt(2), Qt::RightButton);
    ASSERT_TRUE(onStock.has_value());
    EXPECT_FALSE((*onStock)[1].second);
    EXPECT_EQ(form.SelectedIndex(), 2);
}

TEST_F(FormViewTest, ALeftOrMiddlePressDoesNothing) {
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton}) {
        for (QWidget* label : {static_cast<QWidget*>(view->IndexLabelAt(5)),
                               static_cast<QWidget*>(view->SongLabelAt(5))}) {
            EXPECT_FALSE(Press(label, button).has_value());
        }
    }
    EXPECT_EQ(form.SelectedIndex(), 0);
    EXPECT_TRUE(player.calls.empty());
}

// Drags `urls` onto `label` and drops them there, as the file manager does; answers whether the
// label took the drag and the drop.
std::pair<bool, bool> DropOn(QWidget* label, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(label, &enter);
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QCoreApplication::sendEvent(label, &drop);
    return {enter.isAccepted(), drop.isAccepted()};
}

constexpr int kDropRow = 4;  // the fifth row

TEST_F(FormViewTest, AFileDroppedOnARowsNumberOrNameReplacesThatRowsTrack) {
    const std::string stem = core::StemOf(kDropRow);
    const std::string stock = fakes::TempGameFolder::Read(game.Music(stem));
    const std::string first = fakes::Mp3Audio('1', 2000) + fakes::ID3v1Tag("First", "Band");
    const std::string second = fakes::Mp3Audio('2', 2500) + fakes::ID3v1Tag("Second", "Band");
    const struct {
        QWidget* label;
        std::string name;
        std::string bytes;
        std::string caption;
    } drops[] = {
        {view->IndexLabelAt(kDropRow), "first song.mp3", first, "Band - First"},
        {view->SongLabelAt(kDropRow), "second song.mp3", second, "Band - Second"},
    };
    for (const auto& d : drops) {
        SCOPED_TRACE(d.name);
        const std::string path = game.In(d.name);
        fakes::TempGameFolder::Put(path, d.bytes);
        EXPECT_EQ(DropOn(d.label, {QUrl::fromLocalFile(QString::fromStdString(path))}),
                  std::make_pair(true, true));
        EXPECT_EQ(fakes::TempGameFolder::Read(game.Music(stem)), d.bytes);
        EXPECT_EQ(view->SongLabelAt(kDropRow)->text().toStdString(), d.caption);
        EXPECT_EQ(view->SongLabelAt(kDropRow)->palette().color(QPalette::WindowText),
                  QColor(255, 0, 0));
    }
    // The first drop kept the stock file as the backup; no dialog was asked, no box shown.
    EXPECT_EQ(fakes::TempGameFolder::Read(game.Backup(stem)), stock);
    EXPECT_TRUE(dialogs.openRequests.empty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(form.SelectedIndex(), 0);
}

TEST_F(FormViewTest, SeveralFilesAFolderOrThePreviewedRowTakeNoDropAndShowNoBox) {
    const std::string stem = core::StemOf(kDropRow);
    const std::string stock = fakes::TempGameFolder::Read(game.Music(stem));
    const QString one = QString::fromStdString(game.In("one.mp3"));
    const QString two = QString::fromStdString(game.In("two.mp3"));
    for (const QString& path : {one, two}) {
        fakes::TempGameFolder::Put(path.toStdString(), fakes::Mp3Audio('x', 2000));
    }
    const struct {
        const char* name;
        QList<QUrl> urls;
    } refused[] = {
        {"two files", {QUrl::fromLocalFile(one), QUrl::fromLocalFile(two)}},
        {"a folder", {QUrl::fromLocalFile(QString::fromStdString(game.MusicDir()))}},
        {"no local file", {QUrl(QStringLiteral("https://example.invalid/one.mp3"))}},
        {"no file at all", {}},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        for (QWidget* label : {static_cast<QWidget*>(view->IndexLabelAt(kDropRow)),
                               static_cast<QWidget*>(view->SongLabelAt(kDropRow))}) {
            EXPECT_EQ(DropOn(label, r.urls), std::make_pair(false, false));
        }
    }
    // The previewed row's menu offers no Change Track, and it takes no drop either.
    ASSERT_TRUE(Press(view->SongLabelAt(kDropRow), Qt::RightButton, ui::kPreviewItem).has_value());
    ASSERT_EQ(form.PlayingIndex(), kDropRow);
    EXPECT_EQ(DropOn(view->SongLabelAt(kDropRow), {QUrl::fromLocalFile(one)}),
              std::make_pair(false, false));

    EXPECT_EQ(fakes::TempGameFolder::Read(game.Music(stem)), stock);
    EXPECT_FALSE(std::filesystem::exists(game.Backup(stem)));
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
