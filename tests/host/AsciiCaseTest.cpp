#include "host/AsciiCase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FoldCase {
    std::string text;
    std::string upper;
    std::string lower;
};

TEST(AsciiCaseTest, OnlyTheLettersAToZChangeCase) {
    const FoldCase cases[] = {
        {"notepad.EXE", "NOTEPAD.EXE", "notepad.exe"},
        // The bytes beside the letters in the ASCII table stay.
        {"@AZ[`az{", "@AZ[`AZ{", "@az[`az{"},
        // Latin-1 and UTF-8 letters are no ASCII letters, whatever the locale says of them.
        {"caf\xE9 \xC9t\xE9", "CAF\xE9 \xC9T\xE9", "caf\xE9 \xC9t\xE9"},
        {"\xC3\xA9\xC3\x89\xFF\xDF\xB5", "\xC3\xA9\xC3\x89\xFF\xDF\xB5",
         "\xC3\xA9\xC3\x89\xFF\xDF\xB5"},
        // The Turkish dotted and dotless i are not what an "i" or an "I" becomes.
        {"iI", "II", "ii"},
        {std::string("a\0B", 3), std::string("A\0B", 3), std::string("a\0b", 3)},
        {"", "", ""},
    };
    for (const FoldCase& test : cases) {
        EXPECT_EQ(host::AsciiUpper(test.text), test.upper) << test.text;
        EXPECT_EQ(host::AsciiLower(test.text), test.lower) << test.text;
    }
}

TEST(AsciiCaseTest, NamesAreEqualWhenOnlyTheirAsciiLettersDifferInCase) {
    struct EqualCase {
        std::string a;
        std::string b;
        bool equal;
    };
    const EqualCase cases[] = {
        {"HKCU", "hkcu", true},
        {"Software\\Norvane", "SOFTWARE\\norvane", true},
        {"True", "TRUE", true},
        {"", "", true},
        {"\xE9", "\xC9", false},
        {"@", "`", false},
        {"[", "{", false},
        {"notepad.exe", "notepad.exe ", false},
        {"TRUE", std::string("TRUE\0", 5), false},
    };
    for (const EqualCase& test : cases) {
        EXPECT_EQ(host::EqualsIgnoringAsciiCase(test.a, test.b), test.equal)
            << test.a << " / " << test.b;
        EXPECT_EQ(host::EqualsIgnoringAsciiCase(test.b, test.a), test.equal)
            << test.b << " / " << test.a;
    }
}

}  // namespace
