#include "ui/win32/WinDialogs.h"

#include <windows.h>

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using host::MsgAnswer;
using host::MsgButtons;
using ui::WinDialogs;

constexpr std::uintptr_t kOwner = 0x1A2B;
const std::string kFilter = std::string("MP3 Files") + '\0' + "*.mp3";

// A text the dialogs were given, or none for a null pointer.
std::optional<std::string> Text(const char* text) {
    return text == nullptr ? std::nullopt : std::optional<std::string>(text);
}

// A filter list as the dialog reads it: everything up to and with the two NULs that end it.
std::optional<std::string> FilterList(const char* filter) {
    if (filter == nullptr) {
        return std::nullopt;
    }
    std::size_t length = 0;
    while (filter[length] != '\0' || filter[length + 1] != '\0') {
        ++length;
    }
    return std::string(filter, length + 2);
}

// Everything the open-file dialog was given, copied while the call lasts.
struct OpenCall {
    DWORD size = 0;
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    std::optional<std::string> filter;
    bool customFilter = false;
    DWORD customFilterSize = 0;
    DWORD filterIndex = 0;
    std::string file;
    std::string fileTitle;
    std::optional<std::string> initialDir;
    std::optional<std::string> title;
    DWORD flags = 0;
    WORD fileOffset = 0;
    WORD fileExtension = 0;
    std::optional<std::string> defaultExt;
    LPARAM customData = 0;
    bool hook = false;
    bool customTemplate = false;
};

// Calls that fail the test when they are made; each test sets the ones it expects.
ui::WinDialogCalls UnexpectedCalls() {
    ui::WinDialogCalls calls;
    calls.messageBox = [](std::uintptr_t, const char*, const char*, unsigned) {
        ADD_FAILURE() << "MessageBoxA";
        return 0;
    };
    calls.getOpenFileName = [](tagOFNA*) {
        ADD_FAILURE() << "GetOpenFileNameA";
        return 0;
    };
    calls.browseForFolder = [](_browseinfoA*) -> void* {
        ADD_FAILURE() << "SHBrowseForFolderA";
        return nullptr;
    };
    calls.getPathFromIDList = [](const void*, char*) {
        ADD_FAILURE() << "SHGetPathFromIDListA";
        return 0;
    };
    calls.taskMemFree = [](void*) { ADD_FAILURE() << "CoTaskMemFree"; };
    return calls;
}

// An open-file dialog that records its record and then answers as `answer` does, which may
// write into the record's buffers as the real dialog would.
class OpenDialogTest : public ::testing::Test {
protected:
    std::string Show(const std::string& initialName, const std::string& filter,
                     const std::string& initialDir,
                     const std::function<int(OPENFILENAMEA&)>& answer) {
        ui::WinDialogCalls calls = UnexpectedCalls();
        calls.getOpenFileName = [&](tagOFNA* r) {
            OpenCall& c = m_calls.emplace_back();
            c.size = r->lStructSize;
            c.owner = r->hwndOwner;
            c.instance = r->hInstance;
            c.filter = FilterList(r->lpstrFilter);
            c.customFilter = r->lpstrCustomFilter != nullptr;
            c.customFilterSize = r->nMaxCustFilter;
            c.filterIndex = r->nFilterIndex;
            c.file.assign(r->lpstrFile, r->nMaxFile);
            c.fileTitle.assign(r->lpstrFileTitle, r->nMaxFileTitle);
            c.initialDir = Text(r->lpstrInitialDir);
            c.title = Text(r->lpstrTitle);
            c.flags = r->Flags;
            c.fileOffset = r->nFileOffset;
            c.fileExtension = r->nFileExtension;
            c.defaultExt = Text(r->lpstrDefExt);
            c.customData = r->lCustData;
            c.hook = r->lpfnHook != nullptr;
            c.customTemplate = r->lpTemplateName != nullptr;
            return answer(*r);
        };
        // The window is made after the services, so its handle comes later.
        WinDialogs dialogs(0, calls);
        dialogs.SetOwner(kOwner);
        return dialogs.ShowOpenDialog(1, "Select A File", initialName, filter, initialDir, "*.mp3");
    }

    static int Cancel(OPENFILENAMEA&) { return 0; }

    std::vector<OpenCall> m_calls;
};

TEST_F(OpenDialogTest, TheChangeTrackRequestFillsTheRecord) {
    EXPECT_EQ(Show("*.mp3", kFilter, "", Cancel), "");
    ASSERT_EQ(m_calls.size(), 1u);
    const OpenCall& c = m_calls.front();
    // The record's first form, which every version of the dialog takes.
    EXPECT_EQ(c.size, OPENFILENAME_SIZE_VERSION_400A);
    EXPECT_LT(c.size, sizeof(OPENFILENAMEA));
#ifndef _WIN64
    EXPECT_EQ(c.size, 76u);
#endif
    EXPECT_EQ(c.owner, reinterpret_cast<HWND>(kOwner));
    EXPECT_EQ(c.instance, nullptr);
    EXPECT_EQ(c.filter, kFilter + '\0' + '\0');
    EXPECT_FALSE(c.customFilter);
    EXPECT_EQ(c.customFilterSize, 0u);
    EXPECT_EQ(c.filterIndex, 1u);
    EXPECT_EQ(c.file, "*.mp3" + std::string(245, '\0'));
    EXPECT_EQ(c.fileTitle, std::string(255, '\0'));
    EXPECT_EQ(c.initialDir, std::nullopt) << "the dialog picks its own folder";
    EXPECT_EQ(c.title, "Select A File");
    EXPECT_EQ(c.fileOffset, 0u);
    EXPECT_EQ(c.fileExtension, 0u);
    EXPECT_EQ(c.defaultExt, "*.mp3");
    EXPECT_EQ(c.customData, 0);
    EXPECT_FALSE(c.hook);
    EXPECT_FALSE(c.customTemplate);
    // Only an existing file is let through, and the result is one path.
    EXPECT_NE(c.flags & OFN_FILEMUSTEXIST, 0u) << "a name that does not exist must be refused";
    EXPECT_EQ(c.flags & OFN_CREATEPROMPT, 0u);
    EXPECT_EQ(c.flags & (OFN_ALLOWMULTISELECT | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE), 0u);
    EXPECT_NE(c.flags & OFN_NOCHANGEDIR, 0u) << "the current folder must stay";
}

TEST_F(OpenDialogTest, TheFilterListEndsWithTwoNuls) {
    const std::string nul(1, '\0');
    const struct {
        std::string given;
        std::optional<std::string> passed;
    } cases[] = {
        {kFilter, kFilter + nul + nul},
        {kFilter + nul, kFilter + nul + nul},
        {kFilter + nul + nul, kFilter + nul + nul},
        {"A" + nul + "*.a" + nul + "B" + nul + "*.b;*.c",
         "A" + nul + "*.a" + nul + "B" + nul + "*.b;*.c" + nul + nul},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        m_calls.clear();
        Show("", c.given, "", Cancel);
        ASSERT_EQ(m_calls.size(), 1u);
        EXPECT_EQ(m_calls.front().filter, c.passed) << c.given.size() << " bytes given";
    }
}

TEST_F(OpenDialogTest, TheNameAndFolderStartTheDialog) {
    Show("song.mp3", kFilter, R"(C:\My Music)", Cancel);
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_EQ(m_calls.front().file, "song.mp3" + std::string(242, '\0'));
    EXPECT_EQ(m_calls.front().initialDir, R"(C:\My Music)");

    // A name too long for the buffer is cut so that its NUL still fits.
    m_calls.clear();
    Show(std::string(300, 'n'), kFilter, "", Cancel);
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_EQ(m_calls.front().file, std::string(249, 'n') + '\0');
}

TEST_F(OpenDialogTest, TheResultIsTheBufferUpToItsFirstNul) {
    const std::string longest = "C:\\" + std::string(246, 'p');
    const struct {
        const char* name;
        std::function<int(OPENFILENAMEA&)> answer;
        std::string result;
    } cases[] = {
        {"chosen",
         [](OPENFILENAMEA& r) {
             const std::string written = std::string(R"(C:\My Music\song.mp3)") + '\0' + "old";
             written.copy(r.lpstrFile, written.size());
             return 1;
         },
         R"(C:\My Music\song.mp3)"},
        {"the longest path that fits",
         [&](OPENFILENAMEA& r) {
             (longest + '\0').copy(r.lpstrFile, longest.size() + 1);
             return 1;
         },
         longest},
        {"cancelled", Cancel, ""},
        // Too long for the buffer: the dialog fails and writes the length it needs into the
        // buffer's first two bytes.
        {"too long",
         [](OPENFILENAMEA& r) {
             r.lpstrFile[0] = static_cast<char>(44);
             r.lpstrFile[1] = static_cast<char>(1);
             return 0;
         },
         ""},
        {"no NUL written",
         [](OPENFILENAMEA& r) {
             std::fill_n(r.lpstrFile, r.nMaxFile, 'x');
             return 1;
         },
         ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Show("*.mp3", kFilter, "", c.answer), c.result) << c.name;
    }
}

TEST(WinDialogsTest, OnlyModeOneShowsTheOpenDialog) {
    WinDialogs dialogs(kOwner, UnexpectedCalls());
    for (const std::int16_t mode : {0, 2, -1, 257}) {
        EXPECT_EQ(dialogs.ShowOpenDialog(mode, "Select A File", "*.mp3", kFilter, "", "*.mp3"), "")
            << mode;
    }
}

TEST(WinDialogsTest, MessageBoxesShowTheirButtonsAndAnswerTheChoice) {
    const struct {
        MsgButtons buttons;
        int chosen;
        unsigned type;
        MsgAnswer answer;
    } cases[] = {
        {MsgButtons::OK, IDOK, MB_OK, MsgAnswer::OK},
        {MsgButtons::OK, 0, MB_OK, MsgAnswer::OK},
        {MsgButtons::YesNo, IDYES, MB_YESNO, MsgAnswer::Yes},
        {MsgButtons::YesNo, IDNO, MB_YESNO, MsgAnswer::No},
        // A box that could not be shown is no Yes.
        {MsgButtons::YesNo, 0, MB_YESNO, MsgAnswer::No},
    };
    for (const auto& c : cases) {
        struct {
            std::uintptr_t owner;
            std::string text, caption;
            unsigned type;
        } seen{};
        ui::WinDialogCalls calls = UnexpectedCalls();
        calls.messageBox = [&](std::uintptr_t owner, const char* text, const char* caption,
                               unsigned type) {
            seen = {owner, text, caption, type};
            return c.chosen;
        };
        WinDialogs dialogs(kOwner, calls);
        EXPECT_EQ(dialogs.MsgBox("File not found.", c.buttons), c.answer) << c.chosen;
        EXPECT_EQ(seen.owner, kOwner);
        EXPECT_EQ(seen.text, "File not found.");
        EXPECT_EQ(seen.caption, "Gravix 3 Soundtrack Editor");
        EXPECT_EQ(seen.type, c.type);
    }
}

TEST(WinDialogsTest, AMessageBoxCarriesItsOwnTitle) {
    std::string caption;
    ui::WinDialogCalls calls = UnexpectedCalls();
    calls.messageBox = [&](std::uintptr_t, const char*, const char* c, unsigned) {
        caption = c;
        return IDOK;
    };
    WinDialogs(kOwner, calls).MsgBox("Access is denied.", MsgButtons::OK, "err_mnuContext");
    EXPECT_EQ(caption, "err_mnuContext");
}

// What the folder picker was given, copied while the call lasts.
struct PickerCall {
    HWND owner = nullptr;
    bool root = false;
    bool displayName = false;
    std::string title;
    UINT flags = 0;
    bool callback = false;
    LPARAM callbackData = 0;
    int image = 0;
    APTTYPE apartment = APTTYPE_CURRENT;
};

APTTYPE ApartmentOfThisThread() {
    APTTYPE type = APTTYPE_CURRENT;
    APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
    return CoGetApartmentType(&type, &qualifier) == S_OK ? type : APTTYPE_CURRENT;
}

// The first single-threaded apartment of a process is its main one.
bool SingleThreaded(APTTYPE type) {
    return type == APTTYPE_STA || type == APTTYPE_MAINSTA;
}

// The picker answers `list` and the conversion `converted`, writing `written` into the path
// buffer; every call is logged in order.
class FolderPickerTest : public ::testing::Test {
protected:
    std::string Browse(void* list, int converted, const std::string& written) {
        ui::WinDialogCalls calls = UnexpectedCalls();
        calls.browseForFolder = [=, this](_browseinfoA* r) {
            m_log.push_back("browse");
            m_picker = {.owner = r->hwndOwner,
                        .root = r->pidlRoot != nullptr,
                        .displayName = r->pszDisplayName != nullptr,
                        .title = r->lpszTitle,
                        .flags = r->ulFlags,
                        .callback = r->lpfn != nullptr,
                        .callbackData = r->lParam,
                        .image = r->iImage,
                        .apartment = ApartmentOfThisThread()};
            return list;
        };
        calls.getPathFromIDList = [=, this](const void* l, char* path) {
            m_log.push_back(l == list ? "path of the list" : "path of another list");
            m_pathBuffer.assign(path, WinDialogs::kFolderPathBufferLength);
            written.copy(path, written.size());
            return converted;
        };
        calls.taskMemFree = [=, this](void* l) {
            m_log.push_back(l == list ? "free the list" : "free another list");
        };
        return WinDialogs(kOwner, calls).BrowseFolder(kPrompt);
    }

    const std::string kPrompt = "Select the path whre your Gravix 3 game resides:";
    std::vector<std::string> m_log;
    PickerCall m_picker;
    std::string m_pathBuffer;
};

TEST_F(FolderPickerTest, ThePickerGetsTheRecordAndAnEmptyPathBuffer) {
    int item = 0;
    Browse(&item, 0, "");
    EXPECT_EQ(m_picker.owner, reinterpret_cast<HWND>(kOwner));
    EXPECT_FALSE(m_picker.root) << "the tree starts at the desktop";
    EXPECT_FALSE(m_picker.displayName);
    EXPECT_EQ(m_picker.title, kPrompt);
    EXPECT_NE(m_picker.flags & BIF_RETURNONLYFSDIRS, 0u);
    EXPECT_EQ(m_picker.flags & (BIF_BROWSEINCLUDEFILES | BIF_BROWSEFORCOMPUTER), 0u);
    EXPECT_FALSE(m_picker.callback);
    EXPECT_EQ(m_picker.callbackData, 0);
    EXPECT_EQ(m_picker.image, 0);
    EXPECT_EQ(m_pathBuffer, std::string(512, ' '));
}

TEST_F(FolderPickerTest, ThePickerRunsInASingleThreadedApartmentThatEndsAfterwards) {
    // A thread of its own, on which nothing else has started COM.
    std::thread([this] {
        ASSERT_EQ(ApartmentOfThisThread(), APTTYPE_CURRENT);
        Browse(nullptr, 0, "");
        EXPECT_TRUE(SingleThreaded(m_picker.apartment)) << m_picker.apartment;
        EXPECT_EQ(ApartmentOfThisThread(), APTTYPE_CURRENT) << "COM is left as it was";

        // A thread that is in an apartment already stays in it.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        Browse(nullptr, 0, "");
        EXPECT_TRUE(SingleThreaded(m_picker.apartment)) << m_picker.apartment;
        EXPECT_TRUE(SingleThreaded(ApartmentOfThisThread()));
        CoUninitialize();
    }).join();
}

TEST_F(FolderPickerTest, TheResultIsAFileSystemPathOrEmpty) {
    int item = 0;
    const std::string game = R"(C:\Program Files\Gravix 3)";
    const struct {
        const char* name;
        void* list;
        int converted;
        std::string written;
        std::string result;
        std::vector<std::string> log;
    } cases[] = {
        {.name = "a folder",
         .list = &item,
         .converted = 1,
         .written = game + '\0',
         .result = game,
         .log = {"browse", "path of the list", "free the list"}},
        {.name = "a drive's root",
         .list = &item,
         .converted = 1,
         .written = std::string("D:\\") + '\0',
         .result = "D:\\",
         .log = {"browse", "path of the list", "free the list"}},
        // The conversion is asked even then, and fails; there is nothing to free.
        {.name = "cancelled",
         .list = nullptr,
         .converted = 0,
         .written = "",
         .result = "",
         .log = {"browse", "path of the list"}},
        {.name = "a virtual folder",
         .list = &item,
         .converted = 0,
         .written = "",
         .result = "",
         .log = {"browse", "path of the list", "free the list"}},
        {.name = "no NUL written",
         .list = &item,
         .converted = 1,
         .written = "",
         .result = "",
         .log = {"browse", "path of the list", "free the list"}},
    };
    for (const auto& c : cases) {
        m_log.clear();
        EXPECT_EQ(Browse(c.list, c.converted, c.written), c.result) << c.name;
        EXPECT_EQ(m_log, c.log) << c.name;
    }
}

}  // namespace
