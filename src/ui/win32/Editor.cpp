#include "ui/Editor.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "host/NativeHost.h"
#include "host/win32/MciPlayer.h"
#include "host/win32/WinProgramStarter.h"
#include "ui/ProgramControl.h"
#include "ui/RenderedDialogs.h"
#include "ui/WindowPacks.h"
#include "ui/frmMain.h"
#include "ui/win32/ComApartment.h"
#include "ui/win32/Screenshot.h"
#include "ui/win32/WinDialogs.h"
#include "ui/win32/WinFormView.h"
#include "ui/win32/WinJobRunner.h"

namespace ui {

namespace {

// The editor's process on Windows.
class WindowsProgram : public ProgramControl {
public:
    void EndProgram() override {
        std::fflush(nullptr);
        ::ExitProcess(0);
    }

    std::string ToolFolder() override { return host::RunningToolFolder(); }
};

void PrintRows(const WinFormView& view) {
    for (int i = 0; i < core::kSlotCount; ++i) {
        HWND song = view.SongLabelAt(i);
        const COLORREF colour = view.TextColourOf(song);
        // Standard output is in text mode: each line ends with CR LF.
        std::printf("%s\t#%02x%02x%02x\t%s\n", WindowText(view.IndexLabelAt(i)).c_str(),
                    GetRValue(colour), GetGValue(colour), GetBValue(colour),
                    WindowText(song).c_str());
    }
    std::fflush(stdout);
}

void AfterShown(const WinFormView& view, const EditorOptions& options) {
    if (!options.ScreenshotPath.empty() &&
        !SaveWindowPicture(view.Window(), options.ScreenshotPath)) {
        std::fprintf(stderr, "Cannot write the screenshot %s\n", options.ScreenshotPath.c_str());
    }
    if (options.PrintRows) {
        PrintRows(view);
    }
    if (options.QuitWhenShown) {
        std::fflush(nullptr);
        ::ExitProcess(0);
    }
}

}  // namespace

int RunEditor(int, char**, const EditorOptions& options) {
    // The window's thread serves screen readers the labels' accessible objects through COM for
    // as long as it runs.
    const ComApartment apartment;
    host::NativeFileSystem files;
    host::NativeSettings settings;
    host::MciPlayer player;
    host::WinProgramStarter starter;
    ui::WinDialogs systemDialogs;
    WindowsProgram program;

    std::unique_ptr<WinFormView> view;
    RenderedDialogs dialogs(systemDialogs, [&view] {
        if (view) {
            view->Render();
        }
    });
    frmMain form({files, dialogs, settings.Store(), player, starter, program, nullptr,
                  host::NameBytesFromUtf8});
    // The converter's module, grvx3-audio.dll beside the program, is loaded when first needed.
    const std::unique_ptr<host::AudioConverter> converter = host::MakeNativeAudioConverter();
    form.SetAudio(*converter);
    // Copies, and conversions once there is a converter, run off the window's thread.
    WinJobRunner jobs(::GetModuleHandleA(nullptr));
    form.SetJobRunner(&jobs);
    // A dropped pack is read by the pack module, grvx3-pack.dll beside the program.
    WindowPacks packs(files, &host::LoadNativeModuleEntry);
    form.SetPacks(&packs);
    // Every message box of start-up comes before the window is shown, with no owner.
    form.Form_Load();

    view = std::make_unique<WinFormView>(form, ::GetModuleHandleA(nullptr), systemDialogs);
    HWND window = view->Window();
    if (window == nullptr) {
        std::fprintf(stderr, "Cannot create the window\n");
        return 1;
    }
    systemDialogs.SetOwner(reinterpret_cast<std::uintptr_t>(window));
    jobs.SetOwner(window);
    ::ShowWindow(window, SW_SHOWDEFAULT);
    // Painted at once, labels included, so that a picture taken now shows the whole window.
    ::RedrawWindow(window, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    if (!options.ScreenshotPath.empty() || options.PrintRows || options.QuitWhenShown) {
        AfterShown(*view, options);
    }

    MSG message{};
    while (::IsWindow(window) && ::GetMessageA(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
    return 0;
}

}  // namespace ui
