#include "host/win32/AnsiText.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "host/NativeHost.h"

namespace {

// Tag text reaches the names in the ANSI code page, one character for each character: the
// tests' Wine prefix runs code page 1252, which has "é" but neither "Ω" nor a character beyond
// the 16-bit range.
TEST(AnsiFromUtf8Test, EachCharacterBecomesItsByteOrOneQuestionMark) {
    ASSERT_EQ(::GetACP(), 1252u) << "the cases below are bytes of code page 1252";
    const struct {
        const char* what;
        std::string utf8;
        std::string ansi;
    } cases[] = {
        {"ASCII", "Band - Song", "Band - Song"},
        {"a letter the code page has", "Caf\xC3\xA9", "Caf\xE9"},
        {"one it has above 0x80",
         "\xE2\x82\xAC"
         "5",
         "\x80"
         "5"},
        {"a letter it lacks", "\xCE\xA9mega", "?mega"},
        // A look-alike would be another name: "Ā" is not "A".
        {"a letter it lacks whose look-alike it has", "\xC4\x80", "?"},
        {"a character beyond 16 bits",
         "a\xF0\x9F\x8E\xB5"
         "b",
         "a?b"},
        {"the replacement character", "\xEF\xBF\xBD", "?"},
        {"a padded field keeps its width", "Caf\xC3\xA9 \xCE\xA9" + std::string(24, ' '),
         "Caf\xE9 ?" + std::string(24, ' ')},
        {"a NUL inside", std::string("A\0B", 3), std::string("A\0B", 3)},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(host::AnsiFromUtf8(c.utf8), c.ansi);
        EXPECT_EQ(host::NameBytesFromUtf8(c.utf8), c.ansi);
    }
}

}  // namespace
