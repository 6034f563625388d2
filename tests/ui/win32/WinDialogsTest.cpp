/*
 * Drives the Windows dialogs through a table of replaceable system calls, so that no window opens
 * and each outcome can be scripted. A test starts from a table whose calls all report a failure,
 * replaces the ones it expects, and hands the table to a WinDialogs object. The replacement copies
 * what it was given, may write into the caller's buffers, and returns the system's answer; the
 * test then checks both that copy and the result. The copies are needed because the pointers are
 * only relied on during the call. Two fixtures wrap this for the open-file dialog and the folder
 * picker, while message boxes are set up in the tests themselves.
 */
#include "ui/win32/WinDialogs.h"

#include <windows.h>

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ui/win32/WinDialogCalls.h"

namespace {

using host::MsgAnswer;
using host::MsgButtons;
using ui::WinDialogs;

// Any nonzero number serves, because the replacement calls only copy the handle and the tests
// compare it.
constexpr std::uintptr_t kOwner = 0x1A2B;
// Joined from pieces, because a single literal converted to std::string would stop at its first
// NUL. It holds 15 bytes (9 + 1 + 5) and no closing NULs.
const std::string kFilter = std::string("MP3 Files") + '\0' + "*.mp3";

// `length` characters of `text` as bytes in the ANSI code page, NULs included.
std::string Bytes(const wchar_t* text, std::size_t length) {
    // WideCharToMultiByte treats a length of 0 as an error, so empty text never reaches it.
    if (length == 0) {
        return {};
    }
    const int size = static_cast<int>(length);
    // The first call has no output buffer and only tells how many bytes are needed; the second
    // fills them in. With an explicit length the function does not stop at a NUL, so whole buffers
    // and filter lists can be compared.
    const int count = WideCharToMultiByte(CP_ACP, 0, text, size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(count), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, size, bytes.data(), count, nullptr, nullptr);
    return bytes;
}

std::string Bytes(const wchar_t* text) {
    return Bytes(text, std::wcslen(text));
}

// A text the dialogs were given, as ANSI bytes, or none for a null pointer.
std::optional<std::string> Text(const wchar_t* text) {
    // Keeps a null pointer apart from an empty text, which an expectation such as "no initial
    // folder" depends on.
    return text == nullptr ? std::nullopt : std::optional<std::string>(Bytes(text));
}

// A filter list as the dialog reads it: everything up to and with the two NULs that end it.
std::optional<std::string> FilterList(const wchar_t* filter) {
    if (filter == nullptr) {
        return std::nullopt;
    }
    std::size_t length = 0;
    // For the characters A, NUL, *, ., a, NUL, NUL the loop stops at index 5 and 7 characters are
    // returned. The list must hold two NULs in a row, or the loop reads past its end.
    while (filter[length] != L'\0' || filter[length + 1] != L'\0') {
        ++length;
    }
    return Bytes(filter, length + 2);
}

// Writes `path` and its NUL where the dialog writes the chosen file.
void Choose(OPENFILENAMEW& record, const std::wstring& path) {
    (path + L'\0').copy(record.lpstrFile, path.size() + 1);
}

// Everything the open-file dialog was given, copied while the call lasts.
struct OpenCall {
    DWORD size = 0;
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    // The optional texts are none where the record held a null pointer, and empty where it pointed
    // to an empty string.
    std::optional<std::string> filter;
    bool customFilter = false;
    DWORD customFilterSize = 0;
    DWORD filterIndex = 0;
    // Both buffers are copied at their full stated size, not up to the first NUL, so the fill
    // behind the text and the size itself are checked too.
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
    // ADD_FAILURE does not end the test, so each call still returns a value: 0 or null, which the
    // system calls use for a failed or cancelled request.
    ui::WinDialogCalls calls;
    calls.messageBox = [](std::uintptr_t, const wchar_t*, const wchar_t*, unsigned) {
        ADD_FAILURE() << "MessageBoxW";
        return 0;
    };
    calls.getOpenFileName = [](tagOFNW*) {
        ADD_FAILURE() << "GetOpenFileNameW";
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
                     const std::function<int(OPENFILENAMEW&)>& answer) {
        ui::WinDialogCalls calls = UnexpectedCalls();
        calls.getOpenFileName = [&](tagOFNW* r) {
            // The reference stays valid because nothing else is added to m_calls during this call.
            OpenCall& c = m_calls.emplace_back();
            c.size = r->lStructSize;
            c.owner = r->hwndOwner;
            c.instance = r->hInstance;
            c.filter = FilterList(r->lpstrFilter);
            c.customFilter = r->lpstrCustomFilter != nullptr;
            c.customFilterSize = r->nMaxCustFilter;
            c.filterIndex = r->nFilterIndex;
            c.file = Bytes(r->lpstrFile, r->nMaxFile);
            c.fileTitle = Bytes(r->lpstrFileTitle, r->nMaxFileTitle);
            c.initialDir = Text(r->lpstrInitialDir);
            c.title = Text(r->lpstrTitle);
            c.flags = r->Flags;
            c.fileOffset = r->nFileOffset;
            c.fileExtension = r->nFileExtension;
            c.defaultExt = Text(r->lpstrDefExt);
            c.customData = r->lCustData;
            c.hook = r->lpfnHook != nullptr;
            c.customTemplate = r->lpTemplateName != nullptr;
            // Runs only after the copy is complete, since the answer may overwrite the file buffer
            // that was just recorded.
            return answer(*r);
        };
        // The window is made after the services, so its handle comes later.
        WinDialogs dialogs(0, calls);
        dialogs.SetOwner(kOwner);
        return dialogs.ShowOpenDialog(1, "Select A File", initialName, filter, initialDir, "*.mp3");
    }

    // Returns 0 as a cancelled dialog does and leaves the buffers as they were.
    static int Cancel(OPENFILENAMEW&) { return 0; }

    // Gains one entry for each dialog shown; a test that shows several and reads front() has to
    // clear it in between.
    std::vector<OpenCall> m_calls;
};

TEST_F(OpenDialogTest, TheChangeTrackRequestFillsTheRecord) {
    EXPECT_EQ(Show("*.mp3", kFilter, "", Cancel), "");
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_EQ(m_calls.size(), 1u);
    const OpenCall& c = m_calls.front();
    // The record's first form, which every version of the dialog takes.
    EXPECT_EQ(c.size, OPENFILENAME_SIZE_VERSION_400W);
    // The structure in the headers has further members after lpTemplateName, so its plain sizeof
    // would announce the later form.
    EXPECT_LT(c.size, sizeof(OPENFILENAMEW));
#ifndef _WIN64
    // In a 32-bit build the first form is 19 slots of four bytes, with the two WORD offsets
    // sharing one: 19 * 4 = 76.
    EXPECT_EQ(c.size, 76u);
#endif
    // The object was made with owner 0, so this handle can only have arrived through SetOwner.
    EXPECT_EQ(c.owner, reinterpret_cast<HWND>(kOwner));
    EXPECT_EQ(c.instance, nullptr);
    EXPECT_EQ(c.filter, kFilter + '\0' + '\0');
    EXPECT_FALSE(c.customFilter);
    EXPECT_EQ(c.customFilterSize, 0u);
    // Filter pairs are counted from 1, so this selects the first; 0 would mean the custom filter,
    // which is not given.
    EXPECT_EQ(c.filterIndex, 1u);
    // 5 characters and 245 NULs show a buffer of 250 characters, cleared behind the starting name.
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
    // With this flag the dialog would offer to create a missing file and then accept its name.
    EXPECT_EQ(c.flags & OFN_CREATEPROMPT, 0u);
    // Several chosen files come back as a folder and names with NULs between them, which a result
    // cut at the first NUL could not carry.
    EXPECT_EQ(c.flags & (OFN_ALLOWMULTISELECT | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE), 0u);
    EXPECT_NE(c.flags & OFN_NOCHANGEDIR, 0u) << "the current folder must stay";
}

TEST_F(OpenDialogTest, TheFilterListEndsWithTwoNuls) {
    // A string rather than a character, because adding '\0' to a literal such as "A" would be
    // pointer arithmetic, not joining.
    const std::string nul(1, '\0');
    const struct {
        // The ending is completed rather than always appended: 15, 16 or 17 bytes given for
        // kFilter all arrive as 17. An empty filter arrives as a null pointer, not as a list of
        // two NULs.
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
        // Leaves front() to this case's dialog.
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
    // 249 characters and the NUL fill the 250 exactly.
    EXPECT_EQ(m_calls.front().file, std::string(249, 'n') + '\0');
}

TEST_F(OpenDialogTest, TheResultIsTheBufferUpToItsFirstNul) {
    // 3 + 246 = 249 characters, which with the NUL take up the whole buffer of 250.
    const std::string longest = "C:\\" + std::string(246, 'p');
    const struct {
        const char* name;
        std::function<int(OPENFILENAMEW&)> answer;
        std::string result;
    } cases[] = {
        {"chosen",
         [](OPENFILENAMEW& r) {
             // The text behind the NUL stands for leftovers in the buffer; it must not reach the
             // result.
             const std::wstring written = std::wstring(LR"(C:\My Music\song.mp3)") + L'\0' + L"old";
             written.copy(r.lpstrFile, written.size());
             return 1;
         },
         R"(C:\My Music\song.mp3)"},
        {"the longest path that fits",
         [&](OPENFILENAMEW& r) {
             Choose(r, std::wstring(longest.begin(), longest.end()));
             return 1;
         },
         longest},
        {"cancelled", Cancel, ""},
        // Too long for the buffer: the dialog fails and writes the length it needs into the
        // buffer's first character.
        {"too long",
         [](OPENFILENAMEW& r) {
             // The starting name *.mp3 now reads as character 300 followed by .mp3, so an empty
             // result shows that the return value 0 outweighs whatever the buffer holds.
             r.lpstrFile[0] = static_cast<wchar_t>(300);
             return 0;
         },
         ""},
        {"no NUL written",
         [](OPENFILENAMEW& r) {
             // A buffer without an end is answered like no choice, even though the dialog reported
             // success.
             std::fill_n(r.lpstrFile, r.nMaxFile, L'x');
             return 1;
         },
         ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Show("*.mp3", kFilter, "", c.answer), c.result) << c.name;
    }
}

// A chosen path is answered as ANSI bytes, which is how the editor keeps names; one that the
// code page cannot carry is refused with a box naming it, never turned into another name.
TEST(WinDialogsTest, AChosenNameOutsideTheCodePageIsRefusedWithABox) {
    // The expected bytes hold only in this code page, where \xE9 is é and \x80 is the euro sign.
    ASSERT_EQ(GetACP(), 1252u) << "the cases are written for Windows-1252, Wine's default";
    const auto refusal = [](const std::wstring& path) {
        return L"The file \"" + path +
               L"\" cannot be used: its name holds characters that this system's code page "
               L"(1252) cannot carry. Rename the file, or copy it to a name without them, and "
               L"choose it again.";
    };
    // The look-alike case matters because a plain conversion may turn the letter U+0100 into A and
    // so name a different file without any error. The last case is a single character written as
    // two UTF-16 units, a surrogate pair.
    const struct {
        const char* what;
        std::wstring chosen;
        std::string answer;
        bool refused;
    } cases[] = {
        {"a name of plain letters", LR"(C:\Music\Cafe Trio.mp3)", R"(C:\Music\Cafe Trio.mp3)",
         false},
        {"a name the code page holds", L"C:\\Music\\Caf\u00E9 \u20AC.mp3",
         "C:\\Music\\Caf\xE9 \x80.mp3", false},
        {"a Greek letter", L"C:\\Music\\\u03A9mega.mp3", "", true},
        {"a letter the code page would swap for a look-alike", L"C:\\\u0100lbum\\song.mp3", "",
         true},
        {"a character beyond the first plane", L"C:\\Music\\\xD83C\xDFB5.mp3", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        struct Box {
            std::uintptr_t owner;
            std::wstring text, caption;
            unsigned type;
        };
        std::vector<Box> boxes;
        ui::WinDialogCalls calls = UnexpectedCalls();
        // Reports success in every case, so a refusal can only come from the conversion of the
        // name.
        calls.getOpenFileName = [&](tagOFNW* r) {
            Choose(*r, c.chosen);
            return 1;
        };
        calls.messageBox = [&](std::uintptr_t owner, const wchar_t* text, const wchar_t* caption,
                               unsigned type) {
            boxes.push_back({owner, text, caption, type});
            return IDOK;
        };
        WinDialogs dialogs(kOwner, calls);
        EXPECT_EQ(dialogs.ShowOpenDialog(1, "Select A File", "*.mp3", kFilter, "", "*.mp3"),
                  c.answer);
        if (!c.refused) {
            // The box call is replaced for accepted names too, so its silence has to be checked
            // here.
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, kOwner);
        // Compared as wide text, since narrowing would lose the very characters in question; the
        // narrowed form only serves the failure message.
        EXPECT_TRUE(boxes[0].text == refusal(c.chosen)) << Bytes(boxes[0].text.c_str());
        EXPECT_TRUE(boxes[0].caption == L"Gravix 3 Soundtrack Editor");
        EXPECT_EQ(boxes[0].type, static_cast<unsigned>(MB_OK));
    }
}

// The texts the dialogs are given are ANSI bytes, and the wide calls get their characters.
TEST(WinDialogsTest, TheTextsGivenAreReadInTheAnsiCodePage) {
    ASSERT_EQ(GetACP(), 1252u) << "the cases are written for Windows-1252, Wine's default";
    std::wstring text, caption, title, initialDir;
    ui::WinDialogCalls calls = UnexpectedCalls();
    calls.messageBox = [&](std::uintptr_t, const wchar_t* t, const wchar_t* c, unsigned) {
        text = t;
        caption = c;
        return IDOK;
    };
    calls.getOpenFileName = [&](tagOFNW* r) {
        title = r->lpstrTitle;
        // Building a wide string from a null pointer is undefined, so the test has to pass a
        // folder that is not empty.
        initialDir = r->lpstrInitialDir;
        return 0;
    };
    WinDialogs dialogs(kOwner, calls);
    dialogs.MsgBox("Caf\xE9 \x80", MsgButtons::OK, "Na\xEFve");
    dialogs.ShowOpenDialog(1, "S\xE9lection", "", kFilter, "C:\\Caf\xE9", "*.mp3");
    EXPECT_TRUE(text == L"Caf\u00E9 \u20AC");
    EXPECT_TRUE(caption == L"Na\u00EFve");
    EXPECT_TRUE(title == L"S\u00E9lection");
    EXPECT_TRUE(initialDir == L"C:\\Caf\u00E9");
}

TEST(WinDialogsTest, OnlyModeOneShowsTheOpenDialog) {
    WinDialogs dialogs(kOwner, UnexpectedCalls());
    // 257 is 0x0101, whose low byte is 1, so a check of that byte alone would wrongly show the
    // dialog. UnexpectedCalls reports any dialog that does appear.
    for (const std::int16_t mode : {0, 2, -1, 257}) {
        EXPECT_EQ(dialogs.ShowOpenDialog(mode, "Select A File", "*.mp3", kFilter, "", "*.mp3"), "")
            << mode;
    }
}

TEST(WinDialogsTest, MessageBoxesShowTheirButtonsAndAnswerTheChoice) {
    const struct {
        MsgButtons buttons;
        // What MessageBoxW returns: the button's id, or 0 when the box could not be shown. An OK
        // box answers OK even then, as it offers no other choice.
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
        calls.messageBox = [&](std::uintptr_t owner, const wchar_t* text, const wchar_t* caption,
                               unsigned type) {
            seen = {owner, Bytes(text), Bytes(caption), type};
            return c.chosen;
        };
        WinDialogs dialogs(kOwner, calls);
        // No title is passed, so the caption checked below is the default one.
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
    calls.messageBox = [&](std::uintptr_t, const wchar_t*, const wchar_t* c, unsigned) {
        caption = Bytes(c);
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
    // APTTYPE_CURRENT stands here for "no apartment found", as ApartmentOfThisThread answers it.
    APTTYPE apartment = APTTYPE_CURRENT;
};

APTTYPE ApartmentOfThisThread() {
    APTTYPE type = APTTYPE_CURRENT;
    APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
    // CoGetApartmentType fails on a thread to which no apartment applies, and that failure becomes
    // APTTYPE_CURRENT.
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
            // The apartment is asked for inside the call, so it is the one the picker runs in,
            // even if it ends before BrowseFolder returns.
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
            // Telling the lists apart by address shows that the conversion gets what the picker
            // returned; a cancelled picker's null counts as that list too.
            m_log.push_back(l == list ? "path of the list" : "path of another list");
            // Copied before anything is written, to keep the state in which the buffer was handed
            // over. The buffer must be at least kFolderPathBufferLength long.
            m_pathBuffer.assign(path, WinDialogs::kFolderPathBufferLength);
            // Adds no NUL of its own; a case that wants a terminated path carries the NUL in
            // `written`.
            written.copy(path, written.size());
            return converted;
        };
        calls.taskMemFree = [=, this](void* l) {
            // Logged rather than freed, because the list is a local variable's address or null.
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
    // Only its address is used, as a list that is not null.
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
    // The buffer is 512 spaces with no NUL among them, so a path ends only where the conversion
    // writes one.
    EXPECT_EQ(m_pathBuffer, std::string(512, ' '));
}

TEST_F(FolderPickerTest, ThePickerRunsInASingleThreadedApartmentThatEndsAfterwards) {
    // A thread of its own, on which nothing else has started COM.
    std::thread([this] {
        // A failed ASSERT returns from this lambda only; the join still follows.
        ASSERT_EQ(ApartmentOfThisThread(), APTTYPE_CURRENT);
        Browse(nullptr, 0, "");
        EXPECT_TRUE(SingleThreaded(m_picker.apartment)) << m_picker.apartment;
        EXPECT_EQ(ApartmentOfThisThread(), APTTYPE_CURRENT) << "COM is left as it was";

        // A thread that is in an apartment already stays in it.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        Browse(nullptr, 0, "");
        EXPECT_TRUE(SingleThreaded(m_picker.apartment)) << m_picker.apartment;
        // COM counts its starts on each thread, so one CoUninitialize too many in BrowseFolder
        // would already have ended this apartment.
        EXPECT_TRUE(SingleThreaded(ApartmentOfThisThread()));
        // Balances the CoInitializeEx above.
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
        // The exact order of calls, which also shows that a list is freed once, after its
        // conversion, and also when the conversion fails.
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
        // All cases share one fixture object, so the log has to start empty for each.
        m_log.clear();
        EXPECT_EQ(Browse(c.list, c.converted, c.written), c.result) << c.name;
        EXPECT_EQ(m_log, c.log) << c.name;
    }
}

}  // namespace
