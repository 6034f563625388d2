#include "ui/Editor.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "core/GameFolder.h"
#include "host/NativeHost.h"
#include "host/posix/Mpg123Player.h"
#include "host/posix/XdgDesktopPlayer.h"
#include "ui/RenderedDialogs.h"
#include "ui/WindowPacks.h"
#include "ui/frmMain.h"
#include "ui/qt/DeferredIcons.h"
#include "ui/qt/FirstFrame.h"
#include "ui/qt/FormView.h"
#include "ui/qt/QtDialogs.h"
#include "ui/qt/QtJobRunner.h"

namespace ui {

namespace {

// The editor's process on Linux.
class LinuxProgram : public ProgramControl {
public:
    // std::_Exit runs no destructors or atexit handlers and need not write out buffered output, so
    // every output stream is flushed first.
    void EndProgram() override {
        std::fflush(nullptr);
        std::_Exit(0);
    }

    std::string ToolFolder() override { return host::RunningToolFolder(); }
};

const char* Environment(const char* name) {
    return std::getenv(name);
}

void PrintRows(FormView& view) {
    for (int i = 0; i < core::kSlotCount; ++i) {
        const TrackItem* song = view.SongLabelAt(i);
        std::printf("%s\t%s\t%s\n", view.IndexLabelAt(i)->Text().toUtf8().constData(),
                    song->palette().color(QPalette::WindowText).name().toUtf8().constData(),
                    song->Text().toUtf8().constData());
    }
    std::fflush(stdout);
}

void AfterShown(FormView& view, const EditorOptions& options) {
    if (!options.ScreenshotPath.empty()) {
        QScreen* screen = view.screen();
        // The offscreen platform has no real screen to capture, so the window paints itself into
        // the picture. Elsewhere window id 0 means the whole screen.
        QPixmap picture = QGuiApplication::platformName() == QLatin1String("offscreen")
                              ? view.grab()
                              : screen->grabWindow(0);
        if (!picture.save(QString::fromStdString(options.ScreenshotPath), "PNG")) {
            std::fprintf(stderr, "Cannot write the screenshot %s\n",
                         options.ScreenshotPath.c_str());
        }
    }
    if (options.PrintRows) {
        PrintRows(view);
    }
    // Comes last because the process ends here. The status is 0 even if the picture could not be
    // written.
    if (options.QuitWhenShown) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
}

}  // namespace

int RunEditor(int argc, char** argv, const EditorOptions& options) {
    host::NativeFileSystem files;
    host::NativeSettings settings(
        host::DefaultSettingsDatabase(),
        [&files](const std::string& folder) { return core::HoldsGame(files, folder); });
    host::Mpg123Player player;
    const char* path = Environment("PATH");
    const std::string searchPath = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    // The game starts in the Wine prefix it was found in, through the launcher that keeps it, as
    // the command-line program's launch starts it.
    const std::unique_ptr<host::ProgramStarter> starter = host::MakeNativeStarter(settings);
    auto text = [](const char* name) {
        const char* value = Environment(name);
        return std::string(value != nullptr ? value : "");
    };
    host::XdgDesktopPlayer desktop(searchPath, text("HOME"), text("XDG_DATA_HOME"),
                                   text("XDG_DATA_DIRS"));
    LinuxProgram program;

    std::unique_ptr<FormView> view;
    QtDialogs qtDialogs;
    RenderedDialogs rendered(qtDialogs, [&view] {
        if (view) {
            view->Render();
        }
    });
    frmMain form({files, rendered, settings.Store(), player, *starter, program, &desktop});
    const std::unique_ptr<host::AudioConverter> converter = host::MakeNativeAudioConverter();
    form.SetAudio(*converter);
    QtJobRunner jobs;
    form.SetJobRunner(&jobs);
    WindowPacks packs(files, &host::LoadNativeModuleEntry);
    form.SetPacks(&packs);

    // The toolkit takes longest to start, connecting to the display; meanwhile another core reads
    // the font configuration, which the first text laid out would otherwise wait for (the
    // toolkit's own call then finds it loaded). Nothing lays out text on this thread before it
    // is read.
    std::thread fonts([] { FcInit(); });
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("grvx3-soundtrack-editor"));
    // The desktop matches the window to its entry, and so to its icon, by this id.
    QApplication::setDesktopFileName(QStringLiteral(GRVX3_APP_ID));
    UseDeferredIconStyle();
    fonts.join();
    // The game folder and its 20 slots; a box the load needs opens over no window yet.
    form.Form_Load();

    view = std::make_unique<FormView>(form);
    qtDialogs.SetOwner(view.get());
    jobs.SetOwner(view.get());
    if (!options.ScreenshotPath.empty() || options.PrintRows || options.QuitWhenShown) {
        // The window counts as shown once its first frame is on the screen.
        new FirstFrameWatch(*view, [&view, &options] { AfterShown(*view, options); });
    }
    view->show();
    return QApplication::exec();
}

}  // namespace ui
