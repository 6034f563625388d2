#include "host/WineRegistryFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using host::FindWineRegistryValue;
using host::WineRegistryValue;

// A system.reg as Wine writes it: a header, then key sections with a time stamp, a #time line
// and the values; the game's key in both views, with a subkey after each.
const std::string kSystemReg = R"(WINE REGISTRY Version 2
;; All keys relative to \\Machine

#arch=win64

[Software\\Norvane\\GRVX3PC] 1700000000
#time=1da0c0d0e0f0a0b
"InstallPath"="C:\\Games\\GRVX3"
"Version"=dword:0000010a

[Software\\Norvane\\GRVX3PC\\Options] 1700000000
"Music"="on"

[Software\\Wow6432Node\\Norvane\\GRVX3PC] 1700000000
#time=1da0c0d0e0f0a0b
@="the default"
"InstallPath"="C:\\Program Files (x86)\\Norvane\\Gravix 3\\"
"Quoted"="say \"hi\" \\ bye"
"Accents"="D:\\M\xfcsik\\\x263a\\end"
"Pair"="\xd83c\xdfb5"
"Octal"="a\011b"
"Escaped"="line\nnext\ttab"
"Expand"=str(2):"%ProgramFiles%\\Gravix"
"Plain"=str:"C:\\x"
"Hex2"=hex(2):43,00,3a,00,5c,00,47,00,\
  61,00,6d,00,65,00,00,00
"Bytes"=hex:01,ff,\
  20
"Multi"=hex(7):61,00,00,00,62,00,00,00,00,00
"Small"=dword:00000001

[Software\\Classes\\Applications\\winamp.exe\\shell\\open\\command] 1700000000
@="\"C:\\Program Files\\Winamp\\winamp.exe\" \"%1\""
)";

std::string Bytes(std::initializer_list<unsigned char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(WineRegistryFileTest, ReadsEachFormOfValue) {
    const std::string wow = "Software\\Wow6432Node\\Norvane\\GRVX3PC";
    struct Case {
        std::string key;
        std::string name;
        WineRegistryValue expected;
    };
    const Case cases[] = {
        {.key = "Software\\Norvane\\GRVX3PC",
         .name = "InstallPath",
         .expected = {1, "C:\\Games\\GRVX3"}},
        {.key = wow,
         .name = "InstallPath",
         .expected = {1, "C:\\Program Files (x86)\\Norvane\\Gravix 3\\"}},
        {.key = wow, .name = "", .expected = {1, "the default"}},
        {.key = wow, .name = "Quoted", .expected = {1, "say \"hi\" \\ bye"}},
        // \xNNNN is one UTF-16 code unit, given here in UTF-8.
        {.key = wow, .name = "Accents", .expected = {1, "D:\\M\xc3\xbcsik\\\xe2\x98\xba\\end"}},
        {.key = wow, .name = "Pair", .expected = {1, "\xf0\x9f\x8e\xb5"}},
        {.key = wow, .name = "Octal", .expected = {1, "a\tb"}},
        {.key = wow, .name = "Escaped", .expected = {1, "line\nnext\ttab"}},
        {.key = wow, .name = "Expand", .expected = {2, "%ProgramFiles%\\Gravix"}},
        {.key = wow, .name = "Plain", .expected = {1, "C:\\x"}},
        // Text in hex form is UTF-16LE, over a continued line; its terminating NUL goes.
        {.key = wow, .name = "Hex2", .expected = {2, "C:\\Game"}},
        {.key = wow, .name = "Bytes", .expected = {3, Bytes({0x01, 0xff, 0x20})}},
        {.key = wow, .name = "Multi", .expected = {7, std::string("a\0b", 3)}},
        {.key = wow, .name = "Small", .expected = {4, Bytes({1, 0, 0, 0})}},
        {.key = "Software\\Norvane\\GRVX3PC",
         .name = "Version",
         .expected = {4, Bytes({0x0a, 0x01, 0, 0})}},
        // Key and value names ignore the case of ASCII letters.
        {.key = "SOFTWARE\\norvane\\grvx3pc",
         .name = "installpath",
         .expected = {1, "C:\\Games\\GRVX3"}},
        {.key = "Software\\Norvane\\GRVX3PC\\Options", .name = "Music", .expected = {1, "on"}},
        {.key = "Software\\Classes\\Applications\\winamp.exe\\shell\\open\\command",
         .name = "",
         .expected = {1, "\"C:\\Program Files\\Winamp\\winamp.exe\" \"%1\""}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.key + " / " + test.name);
        EXPECT_EQ(FindWineRegistryValue(kSystemReg, test.key, test.name), test.expected);
    }
}

TEST(WineRegistryFileTest, AValueOutsideItsKeyOrUnreadableIsNotFound) {
    const std::string broken =
        "[Software\\\\A] 1\n"
        "\"Open\"=\"no end\n"
        "\"Word\"=dword:12\n"
        "\"Hex\"=hex:0g\n"
        "\"Kind\"=unknown:1\n"
        "\"Later\"=\"x\"\n";
    struct Case {
        std::string text;
        std::string key;
        std::string name;
    };
    const Case cases[] = {
        // A value of a subkey or of the other view is no value of the key.
        {.text = kSystemReg, .key = "Software\\Norvane\\GRVX3PC", .name = "Music"},
        {.text = kSystemReg, .key = "Software\\Norvane\\GRVX3PC", .name = "Quoted"},
        {.text = kSystemReg, .key = "Software\\Norvane", .name = "InstallPath"},
        {.text = kSystemReg, .key = "Software\\Norvane\\GRVX3", .name = "InstallPath"},
        {.text = kSystemReg, .key = "Norvane\\GRVX3PC", .name = "InstallPath"},
        {.text = kSystemReg, .key = "Software\\Norvane\\GRVX3PC", .name = "Install"},
        {.text = "", .key = "Software\\A", .name = "Later"},
        {.text = broken, .key = "Software\\A", .name = "Open"},
        {.text = broken, .key = "Software\\A", .name = "Word"},
        {.text = broken, .key = "Software\\A", .name = "Hex"},
        {.text = broken, .key = "Software\\A", .name = "Kind"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.key + " / " + test.name);
        EXPECT_EQ(FindWineRegistryValue(test.text, test.key, test.name), std::nullopt);
    }
    // A damaged value does not hide the ones after it.
    EXPECT_EQ(FindWineRegistryValue(broken, "Software\\A", "Later"), (WineRegistryValue{1, "x"}));
}

TEST(WineRegistryFileTest, OfAKeyWrittenTwiceOnlyTheFirstSectionCounts) {
    // Wine writes each key once; a file edited by hand may hold a key twice. Looked for with other
    // keys or alone, the key is read from its first section, and the keys after it are still found.
    const std::string text =
        "[Software\\\\A] 1\n\"Other\"=\"1\"\n"
        "[Software\\\\A] 1\n\"V\"=\"second\"\n"
        "[Software\\\\B] 1\n\"V\"=\"b\"\n";
    const std::vector<std::string> keys = {"Software\\A", "Software\\B"};
    const std::vector<std::optional<WineRegistryValue>> expected = {std::nullopt,
                                                                    WineRegistryValue{1, "b"}};
    EXPECT_EQ(host::FindWineRegistryValues(text, keys, "V"), expected);
    EXPECT_EQ(FindWineRegistryValue(text, keys[0], "V"), expected[0]);
    EXPECT_EQ(FindWineRegistryValue(text, keys[1], "V"), expected[1]);
}

TEST(WineRegistryFileTest, AKeyWithEscapesInItsNameIsFoundUnescaped) {
    // Wine escapes brackets in a key's name and writes other characters as \x escapes; a file
    // edited by hand may carry CR LF line ends.
    const std::string text = "[Software\\\\A\\[1\\]\\\\M\\xfc] 1\r\n\"V\"=\"yes\"\r\n";
    EXPECT_EQ(FindWineRegistryValue(text, "Software\\A[1]\\M\xc3\xbc", "V"),
              (WineRegistryValue{1, "yes"}));
    EXPECT_EQ(FindWineRegistryValue(text, "software\\a[1]\\M\xc3\xbc", "v"),
              (WineRegistryValue{1, "yes"}));
}

// A registry file of Wine's, larger than one that is read whole: `count` sibling keys named
// `stem` and five digits, in order, each with one value, and `extra` sections after the one of
// number `after` (before the first for a negative number).
std::string LargeRegistry(const std::string& stem, int count, int after, const std::string& extra) {
    std::string text = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n";
    char number[16];
    for (int i = 0; i < count; ++i) {
        if (i == 0 && after < 0) {
            text += extra;
        }
        std::snprintf(number, sizeof number, "%05d", i);
        text += "[Software\\\\" + stem + number + "] 1700000000\n#time=1da0c0d0e0f0a0b\n" +
                "\"Value\"=\"" + stem + number + " " + std::string(40, 'x') + "\"\n\n";
        if (i == after) {
            text += extra;
        }
    }
    return text;
}

TEST(WineRegistryFileTest, ALargeFileIsSearchedInWinesOrderOfKeys) {
    // A key comes before its subkeys, and those before a sibling whose name goes on after the
    // key's: "Key00500\\Sub" before "Key00500 B", although " " is the smaller byte.
    const std::string text = LargeRegistry("Key", 1000, 500,
                                           "[Software\\\\Key00500\\\\Sub] 1\n\"Value\"=\"sub\"\n\n"
                                           "[Software\\\\Key00500 B] 1\n\"Value\"=\"b\"\n\n");
    ASSERT_GT(text.size(), 100000u);
    struct Case {
        std::string key;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {.key = "Software\\Key00000", .value = "Key00000 " + std::string(40, 'x')},
        {.key = "Software\\Key00377", .value = "Key00377 " + std::string(40, 'x')},
        {.key = "software\\KEY00999", .value = "Key00999 " + std::string(40, 'x')},
        {.key = "Software\\Key00500\\Sub", .value = "sub"},
        {.key = "Software\\Key00500 B", .value = "b"},
        {.key = "Software\\Key00500 A", .value = std::nullopt},
        {.key = "Software\\Key00377 B", .value = std::nullopt},
        {.key = "Software\\Key01000", .value = std::nullopt},
        {.key = "Software\\Ke", .value = std::nullopt},
        {.key = "Aardvark", .value = std::nullopt},
        {.key = "Zebra", .value = std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.key);
        const auto found = FindWineRegistryValue(text, test.key, "Value");
        EXPECT_EQ(found ? std::optional<std::string>(found->Data) : std::nullopt, test.value);
    }
}

TEST(WineRegistryFileTest, ALargeFileWhoseOrderIsNotCertainIsReadWhole) {
    // Whether "N_" sorts before or after "Na" depends on how case is folded: Wine's order is not
    // assumed, and the key is found wherever it stands, first or last.
    for (const int after : {-1, 999}) {
        const std::string ambiguous =
            LargeRegistry("N_", 1000, after, "[Software\\\\Na] 1\n\"V\"=\"a\"\n\n");
        EXPECT_EQ(FindWineRegistryValue(ambiguous, "Software\\Na", "V"),
                  (WineRegistryValue{1, "a"}));
    }
    // A file that does not open as Wine's own is not taken to be in its order either.
    const std::string foreign =
        "REGEDIT4\n" + LargeRegistry("Key", 1000, 999, "[Software\\\\Key00001 A] 1\n\"V\"=\"x\"\n");
    EXPECT_EQ(FindWineRegistryValue(foreign, "Software\\Key00001 A", "V"),
              (WineRegistryValue{1, "x"}));
    // Both views in one pass.
    const auto both = host::FindWineRegistryValues(
        LargeRegistry("Key", 1000, -1, ""), {"Software\\Key00010", "Software\\Key00900"}, "Value");
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0]->Data, "Key00010 " + std::string(40, 'x'));
    EXPECT_EQ(both[1]->Data, "Key00900 " + std::string(40, 'x'));
}

}  // namespace
