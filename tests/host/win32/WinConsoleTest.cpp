/*
 * Checks how text leaves the program: ConsoleCharacters has to choose between UTF-8 and the given
 * code page line by line, and WriteOutput has to leave the bytes alone when the stream is a file.
 * The conversion is tested on its own, without a console, by passing the code page in. Wide
 * results are compared as lists of hexadecimal units.
 */
#include "host/win32/WinConsole.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fakes/ScratchFolder.h"
#include "host/NativeHost.h"

namespace {

// The code points of `text`, so that a failure shows which character differs.
std::string CodePoints(const std::wstring& text) {
    std::string out;
    for (const wchar_t c : text) {
        // Four digits, a blank and the closing NUL take 6 of the 8 bytes, as wchar_t has 16 bits
        // here; U+1F3B5 therefore shows as "D83C DFB5 ".
        char unit[8];
        std::snprintf(unit, sizeof unit, "%04X ", static_cast<unsigned>(c));
        out += unit;
    }
    return out;
}

TEST(ConsoleCharactersTest, EachLineIsReadAsUtf8OrInTheAnsiCodePage) {
    const struct {
        const char* what;
        std::string bytes;
        unsigned codePage;
        std::wstring shown;
    } cases[] = {
        {"a UTF-8 name in a console of code page 437", "Caf\xC3\xA9 Trio\n", 437,
         L"Caf\u00E9 Trio\n"},
        {"a Windows-1252 name", "Caf\xE9 Trio\n", 1252, L"Caf\u00E9 Trio\n"},
        {"a name in code page 437", "Caf\x82 Trio", 437, L"Caf\u00E9 Trio"},
        {"a Windows-1251 name", "\xCF\xE5\xF1\xED\xFF", 1251, L"\u041F\u0435\u0441\u043D\u044F"},
        {"each line decides for itself", "Caf\xC3\xA9\nna\xEFve\nCaf\xC3\xA9", 1252,
         L"Caf\u00E9\nna\u00EFve\nCaf\u00E9"},
        {"an overlong form is no UTF-8", "\xC0\xAF\n", 1252, L"\u00C0\u00AF\n"},
        {"a cut-off character is no UTF-8", "Caf\xC3", 1252, L"Caf\u00C3"},
        {"a character beyond the first plane", "\xF0\x9F\x8E\xB5 Trio", 1252, L"\xD83C\xDFB5 Trio"},
        {"line ends stay as they are", "a\r\nb\n\n", 437, L"a\r\nb\n\n"},
        {"nothing", "", 1252, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CodePoints(host::ConsoleCharacters(c.bytes, c.codePage)), CodePoints(c.shown));
    }
}

// A stream that is no console gets the bytes unchanged, whatever they are.
TEST(WriteOutputTest, AFileGetsTheBytesUnchanged) {
    const fakes::ScratchFolder folder;
    const std::string path = folder.In("out.txt");
    const std::string bytes = "Caf\xC3\xA9 Trio\nna\xEFve\n\xF0\x9F\x8E\xB5";
    // Text mode would turn "\n" into "\r\n" on Windows and spoil the comparison.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // The first 12 bytes end after the "n" of the second line, so a line split over two calls is
    // covered too.
    host::WriteOutput(file, bytes.substr(0, 12));
    host::WriteOutput(file, bytes.substr(12));
    std::fclose(file);
    EXPECT_EQ(fakes::ScratchFolder::Read(path), bytes);
}

}  // namespace
