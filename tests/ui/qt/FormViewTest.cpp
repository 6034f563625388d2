// The real Qt window on the offscreen platform: geometry, captions, fonts, colours, menus, and the
// mouse buttons that open the context menu.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "ProgressWindow.h"
#include "core/Catalogue.h"
#include "fakes/BlockingConverter.h"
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
#include "pack/Manifest.h"
#include "tests/pack/PackBuilder.h"
#include "ui/FolderWatch.h"
#include "ui/WindowPacks.h"
#include "ui/frmMain.h"
#include "ui/qt/FormView.h"
#include "ui/qt/QtJobRunner.h"
#include "ui/qt/WindowLook.h"

namespace {

// A zero-based row index, so this row's number reads 08. SetUp gives the row a replaced track; the
// tests take rows 0, 2, 3, 4 and 5 as stock ones.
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
    // The text keeps its access key mark, so an expected item reads "&Change Track". A separator
    // is recorded as enabled, because a QAction is enabled until told otherwise, which is why the
    // expected lists hold {"-", true}.
    std::vector<std::pair<std::string, bool>> items;
    for (const QAction* action : menu->actions()) {
        items.emplace_back(action->isSeparator() ? "-" : action->text().toStdString(),
                           action->isEnabled());
    }
    return items;
}

class FormViewTest : public ::testing::Test, protected fakes::WindowTestHost<CountingProgram> {
protected:
    // The soundtrack and the saved install path are in place before Form_Load runs, and the view
    // is built on a form that is already loaded.
    void SetUp() override {
        // The artist holds the single byte 0xE9, not UTF-8, so this row also exercises the
        // decoding: its caption must come out as artist, dash, title with a two-byte UTF-8 letter.
        MakeSoundtrack(kReplacedRow, "Caf\xE9", "Song");
        host::SaveInstallPath(settings, game.Path());
        form.Form_Load();
        view = std::make_unique<ui::FormView>(form);
        view->show();
    }

    using MenuItems = std::vector<std::pair<std::string, bool>>;

    // Presses `button` on a label and answers the items of the menu that popped up, if one did;
    // the menu item `choose` is then chosen with the keyboard, or the menu dismissed.
    std::optional<MenuItems> Press(QWidget* label, Qt::MouseButton button, int choose = -1) {
        // The point (2, 2) lies just inside the label. The test of the menu's place maps the same
        // point to the screen, so the two must change together.
        return CaptureMenu([&] { QTest::mousePress(label, button, Qt::NoModifier, QPoint(2, 2)); },
                           choose);
    }

    // Sends `key` to the widget with the focus, as Press does a mouse button.
    std::optional<MenuItems> Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                                 int choose = -1) {
        return CaptureMenu(
            [&] {
                // The focus is looked up when the key is sent, since earlier keys may have moved
                // it. With no focus widget the key goes to the window itself.
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus != nullptr ? focus : view.get(), key, modifiers);
            },
            choose);
    }

    // Runs `open`, then answers the items of the menu it popped up, if any, and chooses `choose`.
    // Each menu's accessible item names are kept in menuNames, its active item in menuActive.
    std::optional<MenuItems> CaptureMenu(const std::function<void()>& open, int choose) {
        std::optional<MenuItems> shown;
        QTimer::singleShot(50, [this, &shown, choose] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shown = Items(menu);
                menuAt = menu->pos();
                menuNames = AccessibleNames(menu);
                menuActive = menu->activeAction() != nullptr
                                 ? menu->activeAction()->text().toStdString()
                                 : std::string();
                if (choose >= 0) {
                    menu->setActiveAction(menu->actions()[choose]);
                    QTest::keyClick(menu, Qt::Key_Return);
                } else {
                    menu->close();
                }
            }
        });
        open();
        // A press that opens no menu returns at once; let the timer run out all the same.
        QTest::qWait(100);
        return shown;
    }

    // The names a screen reader hears for a menu's items.
    static std::vector<std::string> AccessibleNames(QWidget* menu) {
        std::vector<std::string> names;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(menu);
        // A widget without an accessible interface gives an empty list. Separators are children as
        // well and give an empty name, so positions match those in actions().
        for (int i = 0; accessible != nullptr && i < accessible->childCount(); ++i) {
            names.push_back(accessible->child(i)->text(QAccessible::Name).toStdString());
        }
        return names;
    }

    // A label's place in the client area.
    QRect InClient(const QWidget* label) const {
        return QRect(label->mapTo(view->Client(), QPoint(0, 0)), label->size());
    }

    ui::frmMain form{Services()};
    std::unique_ptr<ui::FormView> view;
    QPoint menuAt;  // where the last menu popped up, on the screen
    std::vector<std::string> menuNames;
    std::string menuActive;  // the item a menu had taken as it showed, if any
};

TEST_F(FormViewTest, TheWindowHasItsFixedSizeCaptionAndNoMinimiseOrMaximiseButton) {
    EXPECT_EQ(view->windowTitle().toStdString(), "GRVX3 Soundtrack Editor");
    EXPECT_EQ(view->Client()->size(), QSize(279, 345));
    // The bar's height depends on the style and font, so it is measured, not fixed. With a bar of
    // 22 pixels the window would be 279 by 367 and the client area would start at y = 22.
    const int menuHeight = view->menuBar()->sizeHint().height();
    EXPECT_EQ(view->size(), QSize(279, 345 + menuHeight));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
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
        const ui::FormLabel* number = view->IndexLabelAt(i);
        const ui::FormLabel* song = view->SongLabelAt(i);
        EXPECT_EQ(number->Text().toStdString(), fakes::kIndexCaptions[i]);
        EXPECT_EQ(InClient(number).topLeft(), QPoint(8, 8 + 16 * i));
        EXPECT_EQ(InClient(song).topLeft(), QPoint(32, 8 + 16 * i));
        for (const ui::FormLabel* label : {number, song}) {
            EXPECT_EQ(label->height(), 13);
            EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->Text()));
            EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 8.25);
        }
        EXPECT_TRUE(number->font().bold());
        EXPECT_FALSE(song->font().bold());
        EXPECT_FALSE(song->font().italic());
    }
    EXPECT_EQ(view->Hint()->Text().toStdString(), "* right click track to edit");
    EXPECT_EQ(InClient(view->Hint()).topLeft(), QPoint(160, 328));
    EXPECT_TRUE(view->Hint()->font().italic());
}

TEST_F(FormViewTest, RowsShowTheirNamesDecodedInTheirColours) {
    EXPECT_EQ(view->SongLabelAt(0)->Text().toStdString(), core::TitleOf(0));
    // The tag's byte 0xE9 is shown as the code page's letter.
    EXPECT_EQ(view->SongLabelAt(kReplacedRow)->Text().toStdString(), "Caf\xC3\xA9 - Song");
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
    // The local alias Items hides the helper function of the same name, so the function needs the
    // leading colons.
    EXPECT_EQ(::Items(menus[0]->menu()),
              (Items{{"&Launch the Game", true}, {"-", true}, {"E&xit", true}}));
    EXPECT_EQ(::Items(menus[1]->menu()),
              (Items{{"&Readme.txt", true}, {"-", true}, {"&About", true}}));

    // Index 2, since the separator takes index 1. trigger() runs the action directly without
    // opening the menu.
    menus[1]->menu()->actions()[2]->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, ui::kAboutText);
    // Exit only raises the counter of CountingProgram here, so the test carries on and can see
    // that the window was closed as well. It comes last because the view is hidden afterwards.
    menus[0]->menu()->actions()[2]->trigger();
    EXPECT_EQ(program.ended, 1);
    EXPECT_FALSE(view->isVisible());
}

TEST_F(FormViewTest, ARightPressOnANumberOrANameOpensTheSameMenu) {
    using Items = MenuItems;
    const Items replacedMenu = {
        {"&Change Track", true}, {"&Restore Track", true}, {"-", true}, {"&Preview Track", true}};
    const auto onNumber = Press(view->IndexLabelAt(kReplacedRow), Qt::RightButton);
    ASSERT_TRUE(onNumber.has_value());
    EXPECT_EQ(*onNumber, replacedMenu);
    // Compared at once, because the next Press overwrites menuAt.
    EXPECT_EQ(menuAt, view->IndexLabelAt(kReplacedRow)->mapToGlobal(QPoint(2, 2)))
        << "the menu pops up at the mouse";
    // The press selects the row, and dismissing the menu without a choice leaves it selected.
    EXPECT_EQ(form.SelectedIndex(), kReplacedRow);
    const auto onName = Press(view->SongLabelAt(kReplacedRow), Qt::RightButton);
    ASSERT_TRUE(onName.has_value());
    EXPECT_EQ(*onName, replacedMenu);

    const auto onStock = Press(view->SongLabelAt(2), Qt::RightButton);
    ASSERT_TRUE(onStock.has_value());
    // Item 1 is Restore Track, which is disabled on a stock row because there is no replaced track
    // to undo.
    EXPECT_FALSE((*onStock)[1].second);
    EXPECT_EQ(form.SelectedIndex(), 2);
}

TEST_F(FormViewTest, ALeftOrMiddlePressDoesNothing) {
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton}) {
        // The casts give both pointers the one type that a braced list in a range-for needs.
        for (QWidget* label : {static_cast<QWidget*>(view->IndexLabelAt(5)),
                               static_cast<QWidget*>(view->SongLabelAt(5))}) {
            EXPECT_FALSE(Press(label, button).has_value());
        }
    }
    // Row 5 is pressed and the selection starts at 0, so a press that wrongly selected its row
    // would show here.
    EXPECT_EQ(form.SelectedIndex(), 0);
    EXPECT_TRUE(player.calls.empty());
}

// Drags `urls` onto `label` and drops them there, as the file manager does, and lets the change
// that a taken drop starts run; answers whether the label took the drag and the drop.
std::pair<bool, bool> DropOn(QWidget* label, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(label, &enter);
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QCoreApplication::sendEvent(label, &drop);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    return {enter.isAccepted(), drop.isAccepted()};
}

// Differs from kReplacedRow, so the row starts with its stock track and no backup.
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
        EXPECT_EQ(view->SongLabelAt(kDropRow)->Text().toStdString(), d.caption);
        EXPECT_EQ(view->SongLabelAt(kDropRow)->palette().color(QPalette::WindowText),
                  QColor(255, 0, 0));
    }
    // The first drop kept the stock file as the backup; no dialog was asked, no box shown.
    EXPECT_EQ(fakes::TempGameFolder::Read(game.Backup(stem)), stock);
    EXPECT_TRUE(dialogs.openRequests.empty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(form.SelectedIndex(), 0);
}

TEST_F(FormViewTest, ACancelledConversionLeavesTheSlotByteForByteWithNoCopyAndNoBox) {
    fakes::BlockingConverter converter;
    converter.blockOn = "Convert";
    form.SetAudio(converter);
    ui::QtJobRunner jobs;
    jobs.SetOwner(view.get());
    form.SetJobRunner(&jobs);
    const std::string stem = core::StemOf(kDropRow);
    const std::string stock = fakes::TempGameFolder::Read(game.Music(stem));
    const std::vector<std::string> namesBefore = game.MusicFolderNames();
    const QString captionBefore = view->SongLabelAt(kDropRow)->Text();
    const std::string flac = game.In("long song.flac");
    fakes::TempGameFolder::Put(flac, "fLaC" + std::string(5000, 'x'));

    const testing_qt::CancelWhenShown user;
    EXPECT_EQ(
        DropOn(view->SongLabelAt(kDropRow), {QUrl::fromLocalFile(QString::fromStdString(flac))}),
        std::make_pair(true, true));

    EXPECT_TRUE(converter.cancelled);
    EXPECT_TRUE(user.ShownAfter().has_value());
    EXPECT_EQ(fakes::TempGameFolder::Read(game.Music(stem)), stock);
    // Neither the converter's half-written copy nor a backup is left; the lock file may be new.
    std::vector<std::string> names = game.MusicFolderNames();
    std::erase(names, host::kLockFileName);
    std::vector<std::string> expected = namesBefore;
    std::erase(expected, host::kLockFileName);
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(view->SongLabelAt(kDropRow)->Text(), captionBefore);
}

TEST_F(FormViewTest, SeveralFilesAFolderOrThePreviewedRowTakeNoDropAndShowNoBox) {
    const std::string stem = core::StemOf(kDropRow);
    const std::string stock = fakes::TempGameFolder::Read(game.Music(stem));
    const QString one = QString::fromStdString(game.In("one.mp3"));
    const QString two = QString::fromStdString(game.In("two.mp3"));
    // Both files really exist and have the audio form used for the accepted drops, so the pair is
    // refused for its number and not for its content.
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
    // Makes sure the preview is running; otherwise the refusal below would prove nothing about a
    // playing row.
    ASSERT_EQ(form.PlayingIndex(), kDropRow);
    // A single local file, so what stands in the way is the row's playing state.
    EXPECT_EQ(DropOn(view->SongLabelAt(kDropRow), {QUrl::fromLocalFile(one)}),
              std::make_pair(false, false));

    // Checked after all the refused drops together: the track is unchanged, and no backup was made
    // along the way.
    EXPECT_EQ(fakes::TempGameFolder::Read(game.Music(stem)), stock);
    EXPECT_FALSE(std::filesystem::exists(game.Backup(stem)));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FormViewTest, APackDroppedAnywhereOnTheWindowIsAppliedOnceTheUserSaysYes) {
    ui::WindowPacks packs(files, &host::LoadNativeModuleEntry);
    form.SetPacks(&packs);
    const std::string stem = core::StemOf(kDropRow);
    const std::string track = fakes::Mp3Audio('k', 3000) + fakes::ID3v1Tag("Packed", "Band");
    pack::Manifest manifest;
    manifest.Slots.push_back(packtest::SlotOf(kDropRow, stem + ".mp3", track));
    const std::string path = game.In("my soundtrack.zip");
    fakes::TempGameFolder::Put(
        path,
        packtest::ZipOf({{.name = stem + ".mp3", .bytes = track},
                         {.name = pack::kManifestName, .bytes = pack::ManifestJson(manifest)}}));
    const QList<QUrl> urls = {QUrl::fromLocalFile(QString::fromStdString(path))};

    // Dropped beside the rows and answered No, then dropped on another row's name and answered
    // Yes: the pack's slot gets its track, whichever row it fell on.
    EXPECT_EQ(DropOn(view.get(), urls), std::make_pair(true, true));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Apply the soundtrack in \"my soundtrack.zip\" (1 track)?");
    EXPECT_NE(fakes::TempGameFolder::Read(game.Music(stem)), track);
    dialogs.answers.push_back(host::MsgAnswer::Yes);
    EXPECT_EQ(DropOn(view->SongLabelAt(0), urls), std::make_pair(true, true));
    EXPECT_EQ(fakes::TempGameFolder::Read(game.Music(stem)), track);
    EXPECT_EQ(view->SongLabelAt(kDropRow)->Text().toStdString(), "Band - Packed");
    EXPECT_EQ(dialogs.messages.size(), 2u);

    // A zip that is no pack, or any other file, is no drop for the window itself.
    const std::string other = game.In("other.zip");
    fakes::TempGameFolder::Put(other, packtest::ZipOf({{.name = "a.txt", .bytes = "a"}}));
    EXPECT_EQ(DropOn(view.get(), {QUrl::fromLocalFile(QString::fromStdString(other))}),
              std::make_pair(false, false));
    EXPECT_EQ(dialogs.messages.size(), 2u);
}

}  // namespace

namespace {

// The left and the right edge of a label's text in the client area: the right where its advance
// or its ink ends, whichever lies further right (an italic letter may lean past its advance).
int TextLeft(const ui::FormLabel* label) {
    // The client area starts at the window's left edge.
    return label->mapTo(label->window(), QPoint(0, 0)).x();
}
int TextRight(const ui::FormLabel* label) {
    const QFontMetrics metrics(label->font());
    const QString text = label->Text();
    return TextLeft(label) +
           std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right() + 1);
}

// At 96 dots per inch every label's text ends inside the client area, and each number ends at
// least the design font's gap before its name. The edges are printed for the record.
// Runs the real command-line program with `arguments` on a settings store of its own, and
// answers its exit status; the window's events are handled meanwhile, as they would be.
int RunCommandLine(const QStringList& arguments, const std::string& home) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", QString::fromStdString(home));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/config"));
    program.setProcessEnvironment(environment);
    program.start(GRVX3_COMMAND_LINE_PROGRAM, arguments);
    if (!program.waitForStarted(10000)) {
        return -1;
    }
    const bool ended =
        QTest::qWaitFor([&program] { return program.state() == QProcess::NotRunning; }, 60000);
    if (!ended) {
        program.kill();
        program.waitForFinished();
        return -1;
    }
    return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
}

class FormViewFollowTest : public FormViewTest {
protected:
    // `grvx3-soundtrack change` of row `row` to a tagged MP3 of this test's own.
    int ChangeFromTheCommandLine(int row, const std::string& artist, const std::string& title) {
        const std::string tune = config.In(title + ".mp3");
        fakes::TempGameFolder::Put(tune,
                                   fakes::Mp3Audio('E', 3000) + fakes::ID3v1Tag(title, artist));
        return RunCommandLine({"change", QString::number(row + 1), QString::fromStdString(tune),
                               "--game-folder", QString::fromStdString(game.Path())},
                              config.Path());
    }

    // Waits, within a bound, for row `row` to be named `caption`.
    bool RowBecomes(int row, const std::string& caption) {
        return QTest::qWaitFor(
            [&] { return form.Rows()[static_cast<std::size_t>(row)].Caption == caption; }, 10000);
    }
};

TEST_F(FormViewFollowTest, TheRowsFollowAChangeThatTheCommandLineProgramMakes) {
    constexpr int kRow = 3;
    ASSERT_EQ(form.Rows()[kRow].State, core::SlotState::Stock);
    ASSERT_EQ(ChangeFromTheCommandLine(kRow, "Them", "Else"), 0);
    ASSERT_TRUE(RowBecomes(kRow, "Them - Else")) << "the row follows the change";
    EXPECT_EQ(form.Rows()[kRow].State, core::SlotState::Replaced);
    EXPECT_EQ(view->SongLabelAt(kRow)->Text().toStdString(), "Them - Else")
        << "and the window draws it";
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FormViewFollowTest, AChangeWhileTheWindowsOwnMenuIsOpenIsAppliedOnceItCloses) {
    constexpr int kRow = 3;
    std::string duringMenu;
    int status = -1;
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return;
        }
        status = ChangeFromTheCommandLine(kRow, "Them", "Meanwhile");
        // Long past the quiet spell: the watch has told the form, which waits.
        QTest::qWait(4 * ui::kFolderQuietMilliseconds);
        duringMenu = form.Rows()[kRow].Caption;
        menu->close();
    });
    QTest::mousePress(view->SongLabelAt(kRow), Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
    ASSERT_EQ(status, 0) << "the menu opened and the change was made";
    EXPECT_EQ(duringMenu, core::TitleOf(kRow)) << "no row changes while the menu is open";
    EXPECT_TRUE(RowBecomes(kRow, "Them - Meanwhile")) << "but once it has closed";
}

TEST_F(FormViewTest, EveryTextEndsInsideTheClientAreaWithTheDesignsGaps) {
    const int clientWidth = view->Client()->width();
    std::printf("labels in %s %.2f pt, client width %d px\n",
                ui::WindowFamily().toUtf8().constData(), ui::kFontPoints, clientWidth);
    for (int i = 0; i < core::kSlotCount; ++i) {
        SCOPED_TRACE(i);
        const ui::FormLabel* number = view->IndexLabelAt(i);
        const ui::FormLabel* song = view->SongLabelAt(i);
        const ui::LabelDesign design = ui::IndexLabel(i);
        const int designGap = ui::SongLabel(i).Left / ui::kTwipsPerPixel -
                              design.Left / ui::kTwipsPerPixel -
                              ui::DesignTextWidth(design.Caption, design.Style);
        const int gap = TextLeft(song) - TextRight(number);
        std::printf("row %2d: number %d..%d, gap %d (design %d), name %d..%d\n", i + 1,
                    TextLeft(number), TextRight(number), gap, designGap, TextLeft(song),
                    TextRight(song));
        EXPECT_GE(gap, designGap);
        EXPECT_LE(TextRight(number), TextLeft(number) + number->width()) << "the number is cut";
        EXPECT_LE(TextRight(song), clientWidth);
        EXPECT_LE(TextRight(song), TextLeft(song) + song->width()) << "the name is cut";
    }
    const ui::FormLabel* hint = view->Hint();
    std::printf(
        "hint: %d..%d of %d (design %d..%d)\n", TextLeft(hint), TextRight(hint), clientWidth,
        TextLeft(hint),
        TextLeft(hint) + ui::DesignTextWidth(ui::HintLabel().Caption, ui::HintLabel().Style));
    EXPECT_LE(TextRight(hint), clientWidth);
    EXPECT_LE(TextRight(hint), TextLeft(hint) + hint->width()) << "the hint is cut";
    std::fflush(stdout);
}

TEST_F(FormViewTest, TheKeyboardReachesEveryRowAndItsMenu) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    auto image = [this](int row) { return view->SongLabelAt(row)->grab().toImage(); };
    auto focused = [this]() -> int {
        for (int i = 0; i < core::kSlotCount; ++i) {
            if (view->SongLabelAt(i)->hasFocus()) {
                return i;
            }
        }
        return -1;
    };
    const QImage plainFirst = image(0);
    const QImage plainLast = image(core::kSlotCount - 1);

    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_EQ(focused(), 0) << "Tab leads into the list at its first row";
    EXPECT_FALSE(image(0) == plainFirst) << "the focused row shows its focus rectangle";
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    }
    EXPECT_EQ(focused(), 4);
    EXPECT_TRUE(image(0) == plainFirst) << "a row without the focus shows no rectangle";

    const MenuItems stockMenu = {
        {"&Change Track", true}, {"&Restore Track", false}, {"-", true}, {"&Preview Track", true}};
    const auto byShiftF10 = Key(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(byShiftF10.has_value());
    EXPECT_EQ(*byShiftF10, stockMenu);
    EXPECT_EQ(menuActive, "&Change Track") << "a menu opened by a key starts on its first item";
    EXPECT_EQ(form.SelectedIndex(), 4);
    const ui::TrackItem* fifth = view->SongLabelAt(4);
    EXPECT_EQ(menuAt, fifth->mapToGlobal(QPoint(0, fifth->height()))) << "the menu is at the row";

    // Enter opens the menu too; its Preview item starts the preview, and the Menu key on the
    // previewed row offers to stop it.
    ASSERT_TRUE(Key(Qt::Key_Return, Qt::NoModifier, ui::kPreviewItem).has_value());
    ASSERT_EQ(player.calls.size(), 1u);
    EXPECT_EQ(form.PlayingIndex(), 4);
    const auto byMenuKey = Key(Qt::Key_Menu);
    ASSERT_TRUE(byMenuKey.has_value());
    EXPECT_EQ(*byMenuKey, (MenuItems{{"&Change Track", false},
                                     {"&Restore Track", false},
                                     {"-", true},
                                     {"Sto&p Track", true}}));
    EXPECT_EQ(menuActive, "Sto&p Track") << "the first item that can be chosen";

    struct Move {
        Qt::Key key;
        int row;
    };
    const Move moves[] = {{Qt::Key_End, core::kSlotCount - 1},
                          {Qt::Key_Down, core::kSlotCount - 1},
                          {Qt::Key_Up, core::kSlotCount - 2},
                          {Qt::Key_Home, 0},
                          {Qt::Key_Up, 0},
                          {Qt::Key_End, core::kSlotCount - 1}};
    for (const Move& move : moves) {
        QTest::keyClick(QApplication::focusWidget(), move.key);
        EXPECT_EQ(focused(), move.row) << move.key;
    }
    EXPECT_FALSE(image(core::kSlotCount - 1) == plainLast);

    // A mouse press puts the window back as a mouse user knows it, and a right click still
    // opens the menu of the row under the mouse, not the focused one.
    const auto byMouse = Press(view->SongLabelAt(kReplacedRow), Qt::RightButton);
    ASSERT_TRUE(byMouse.has_value());
    EXPECT_EQ((*byMouse)[1], (std::pair<std::string, bool>{"&Restore Track", true}));
    EXPECT_EQ(menuActive, "") << "a menu the mouse opened takes no item by itself";
    EXPECT_EQ(form.SelectedIndex(), kReplacedRow);
    EXPECT_EQ(focused(), core::kSlotCount - 1);
    EXPECT_TRUE(image(core::kSlotCount - 1) == plainLast);
}

// A screen reader hears the rows' names as one list of the 20 tracks, each item by its number and
// name, with its state and its place in the list; the list tells a keyboard user how to reach a
// track's commands. The numbers and the hint are static texts of their own.
TEST_F(FormViewTest, AScreenReaderHearsTheRowsAsAListOfTracksWithTheirStates) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view->List());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    const std::string keys = list->text(QAccessible::Description).toStdString();
    EXPECT_NE(keys.find("Shift+F10"), std::string::npos) << keys;
    EXPECT_NE(keys.find("the Menu key"), std::string::npos) << keys;
    ASSERT_EQ(list->childCount(), core::kSlotCount);
    for (int i = 0; i < core::kSlotCount; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* item = list->child(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item, QAccessible::queryAccessibleInterface(view->SongLabelAt(i)));
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->parent(), list);
        EXPECT_EQ(list->indexOfChild(item), i);
        EXPECT_TRUE(item->state().focusable) << "every row can take the focus";
        for (const QWidget* text : {static_cast<const QWidget*>(view->IndexLabelAt(i)),
                                    static_cast<const QWidget*>(view->Hint())}) {
            QAccessibleInterface* label =
                QAccessible::queryAccessibleInterface(const_cast<QWidget*>(text));
            EXPECT_EQ(label->role(), QAccessible::StaticText);
            EXPECT_EQ(label->text(QAccessible::Name),
                      static_cast<const ui::FormLabel*>(text)->Text());
        }
    }

    const int stockRow = 4;
    auto accessible = [list](int row, QAccessible::Text text) {
        return list->child(row)->text(text).toStdString();
    };
    struct Case {
        int row;
        std::string name;
        const char* state;
    };
    const Case cases[] = {
        {stockRow, "05, " + core::TitleOf(stockRow), "stock"},
        {kReplacedRow, "08, Caf\xC3\xA9 - Song", "replaced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(accessible(c.row, QAccessible::Name), c.name);
        EXPECT_EQ(accessible(c.row, QAccessible::Description), c.state);
    }

    ASSERT_TRUE(Press(view->SongLabelAt(stockRow), Qt::RightButton, ui::kPreviewItem));
    EXPECT_EQ(menuNames,
              (std::vector<std::string>{"Change Track", "Restore Track", "", "Preview Track"}));
    EXPECT_EQ(accessible(stockRow, QAccessible::Description), "playing");
    ASSERT_TRUE(Press(view->SongLabelAt(stockRow), Qt::RightButton, ui::kPreviewItem));
    EXPECT_EQ(menuNames[3], "Stop Track");
    EXPECT_EQ(accessible(stockRow, QAccessible::Description), "stock");

    const QList<QAction*> menus = view->menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(AccessibleNames(menus[0]->menu()),
              (std::vector<std::string>{"Launch the Game", "", "Exit"}));
    EXPECT_EQ(AccessibleNames(menus[1]->menu()),
              (std::vector<std::string>{"Readme.txt", "", "About"}));
}

}  // namespace
