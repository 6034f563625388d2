/*
 * Writes and reads settings through the real store and checks both the answer code and what
 * actually landed in the registry or file. The location text picks the back end: a short root name
 * means the registry, other text must name an existing, visible INI file. Stored, PutRaw and
 * KeyExists reach the registry beside the store, so a mistake made alike in writing and reading
 * still shows. Codes seen here are 0, 2 for a missing key or value, 99 for a location or type not
 * served and 234 for data too long; after a failed read the result holds the caller's default.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fakes/NativeStoreFixture.h"
#include "fakes/ScratchFolder.h"
#include "host/SettingsStore.h"

namespace {

using fakes::ScratchFolder;
using host::SettingValue;
using Bytes = std::vector<std::uint8_t>;
using Key = host::RegistryApi::Key;

// The handles Windows predefines for the two roots, needed by the helpers that go past the store
// and its location names.
constexpr Key kHkcu = 0x80000001;
constexpr Key kHklm = 0x80000002;

Bytes BytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}
SettingValue Text(const std::string& text) {
    return SettingValue(text);
}

// The store over the platform's own back ends, each test with keys of its own
// (fakes::NativeStoreFixture).
using SettingsStoreEndToEndTest = fakes::NativeStoreFixture;

TEST_F(SettingsStoreEndToEndTest, LowerCaseHklmAddressesTheMachineRoot) {
    const std::string key = base + "\\GRVX3PC";
    EXPECT_EQ(store.WriteSetting("hklm", key, "InstallPath", "S", Text("D:\\GRVX3")), 0);

    std::uint32_t type = 0;
    // The stored bytes include the closing NUL: eight for `D:\GRVX3` and one more. Type 1 is the
    // registry's plain text type.
    EXPECT_EQ(Stored(kHklm, key, "InstallPath", &type), BytesOf(std::string("D:\\GRVX3\0", 9)));
    EXPECT_EQ(type, 1u);
    SettingValue result;
    EXPECT_EQ(store.ReadSetting("HKLM", key, "InstallPath", "S", Text(""), result), 0);
    EXPECT_EQ(result, Text("D:\\GRVX3"));
    // The same key under the user root must stay without the value, or the write went to both
    // roots.
    EXPECT_EQ(store.ReadSetting("HKCU", key, "InstallPath", "S", Text(""), result), 2);
}

TEST_F(SettingsStoreEndToEndTest, TheLongRootNameIsNoLocationUnlessSuchAFileExists) {
    const std::string key = base + "\\GRVX3PC";
    const std::filesystem::path previous = std::filesystem::current_path();
    // A location without a folder is looked up in the current directory, so the test moves into
    // its scratch folder. The answers are kept in locals and checked only after the old directory
    // is back, so that the folder is not in use when it is cleared away.
    std::filesystem::current_path(folder.Path());
    SettingValue result;
    const std::int32_t read =
        store.ReadSetting("HKEY_LOCAL_MACHINE", key, "InstallPath", "S", Text("d"), result);
    const std::int32_t write =
        store.WriteSetting("HKEY_LOCAL_MACHINE", key, "InstallPath", "S", Text("x"));
    // Created only after the read and the write, which need the name to match no file; from here
    // on the same name resolves.
    ScratchFolder::Put(folder.In("HKEY_LOCAL_MACHINE"), "");
    const std::uint32_t root = store.ResolveRoot("HKEY_LOCAL_MACHINE");
    std::filesystem::current_path(previous);

    EXPECT_EQ(read, 99);
    EXPECT_EQ(result, Text("d"));
    EXPECT_EQ(write, 99);
    EXPECT_EQ(root, 1u);  // now an INI file in the current folder
    EXPECT_FALSE(KeyExists(kHklm, key));
}

TEST_F(SettingsStoreEndToEndTest, AFolderAHiddenFileOrAMissingFileIsNoLocation) {
    ScratchFolder::Put(folder.In(".hidden.ini"), "[Game]\nPath=x\n");
    Hide(folder.In(".hidden.ini"));
    for (const std::string& location :
         {folder.Path(), folder.In(".hidden.ini"), folder.In("missing.ini")}) {
        SettingValue result;
        EXPECT_EQ(store.ReadSetting(location, "Game", "Path", "S", Text("dflt"), result), 99)
            << location;
        EXPECT_EQ(result, Text("dflt")) << location;
        EXPECT_EQ(store.WriteSetting(location, "Game", "Path", "S", Text("y")), 99) << location;
    }
    EXPECT_EQ(ScratchFolder::Read(folder.In(".hidden.ini")), "[Game]\nPath=x\n");
    EXPECT_FALSE(ScratchFolder::Exists(folder.In("missing.ini")));
}

TEST_F(SettingsStoreEndToEndTest, AMissingKeyOrValueAnswers2AndLeavesTheDefault) {
    ASSERT_EQ(store.WriteSetting("HKCU", base + "\\Here", "Present", "S", Text("x")), 0);
    const std::pair<std::string, std::string> missing[] = {{base + "\\Nowhere", "Present"},
                                                           {base + "\\Here", "Absent"}};
    for (const auto& [key, name] : missing) {
        for (const std::string type : {"S", "B", "D"}) {
            SettingValue result;
            // The default is an integer for every type letter, and it comes back as that integer
            // even for `S` and `B`: a default is not converted to the type asked for.
            EXPECT_EQ(store.ReadSetting("HKCU", key, name, type, std::int32_t{7}, result), 2)
                << key << " " << name << " " << type;
            EXPECT_EQ(result, SettingValue(std::int32_t{7}));
        }
    }
}

// One NUL byte is a stored empty text and replaces the default. A value with no bytes at all also
// answers 0 but leaves the default, so code 0 alone does not tell that text was found.
TEST_F(SettingsStoreEndToEndTest, ATextValueHoldingOnlyItsNulReadsAsEmptyText) {
    PutRaw(kHkcu, base, "OnlyNul", 1, {0});
    PutRaw(kHkcu, base, "NoData", 1, {});
    SettingValue result;
    EXPECT_EQ(store.ReadSetting("HKCU", base, "OnlyNul", "S", Text("dflt"), result), 0);
    EXPECT_EQ(result, Text(""));
    EXPECT_EQ(store.ReadSetting("HKCU", base, "NoData", "S", Text("dflt"), result), 0);
    EXPECT_EQ(result, Text("dflt"));
}

TEST_F(SettingsStoreEndToEndTest, TextComesBackUnchangedWhateverItsLength) {
    for (const std::size_t length : {0u, 1u, 254u, 255u, 256u, 70000u}) {
        std::string text(length, ' ');
        for (std::size_t i = 0; i < length; ++i) {
            // The values run from 1 to 255 and start over: index 254 gives 255, index 255 gives 1.
            text[i] = static_cast<char>(1 + i % 255);  // every byte but NUL
        }
        ASSERT_EQ(store.WriteSetting("HKCU", base, "Text", "S", Text(text)), 0);
        SettingValue result;
        EXPECT_EQ(store.ReadSetting("HKCU", base, "Text", "S", Text("d"), result), 0);
        EXPECT_EQ(result, Text(text)) << length;
    }
}

// True is the bytes FF FF, stored as registry type 3, binary. The read uses a small `b`, so the
// type letter works in either case.
TEST_F(SettingsStoreEndToEndTest, BooleansAreStoredAsTwoBytesAndReadBack) {
    const std::pair<bool, Bytes> cases[] = {{true, {0xFF, 0xFF}}, {false, {0x00, 0x00}}};
    for (const auto& [flag, bytes] : cases) {
        ASSERT_EQ(store.WriteSetting("HKCU", base, "Flag", "B", flag), 0);
        std::uint32_t type = 0;
        EXPECT_EQ(Stored(kHkcu, base, "Flag", &type), bytes);
        EXPECT_EQ(type, 3u);
        SettingValue result;
        EXPECT_EQ(store.ReadSetting("HKCU", base, "Flag", "b", Text(""), result), 0);
        EXPECT_EQ(result, SettingValue(flag));
    }
}

TEST_F(SettingsStoreEndToEndTest, MinusOneIsStoredAsFourFFBytesAndReadBack) {
    ASSERT_EQ(store.WriteSetting("HKCU", base, "Number", "D", std::int32_t{-1}), 0);
    std::uint32_t type = 0;
    EXPECT_EQ(Stored(kHkcu, base, "Number", &type), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(type, 4u);
    SettingValue result;
    EXPECT_EQ(store.ReadSetting("HKCU", base, "Number", "D", Text(""), result), 0);
    EXPECT_EQ(result, SettingValue(std::int32_t{-1}));
}

// 40000 is above 32767, the largest signed 16-bit number. The answer is still 0, so a caller
// cannot take that code as proof that a number was stored.
TEST_F(SettingsStoreEndToEndTest, AnIntegerOutside16BitsWritesNoValueButCreatesTheKey) {
    const std::string key = base + "\\New\\Deep";
    EXPECT_EQ(store.WriteSetting("HKCU", key, "Number", "D", std::int32_t{40000}), 0);
    EXPECT_TRUE(KeyExists(kHkcu, key));
    EXPECT_EQ(Stored(kHkcu, key, "Number"), std::nullopt);
}

TEST_F(SettingsStoreEndToEndTest, ReadsTakeTheBytesFoundWhateverTheirType) {
    ASSERT_EQ(store.WriteSetting("HKCU", base, "Flag", "B", true), 0);
    ASSERT_EQ(store.WriteSetting("HKCU", base, "Number", "D", std::int32_t{1}), 0);
    PutRaw(kHkcu, base, "Wide", 11, {1, 2, 3, 4, 5, 6, 7, 8});
    SettingValue result;
    EXPECT_EQ(store.ReadSetting("HKCU", base, "Flag", "D", Text("d"), result), 0);
    EXPECT_EQ(result, SettingValue(std::int32_t{0xFFFF}));  // the two bytes as the low half
    // A value longer than the buffer its type letter reads into answers 234.
    const std::pair<std::string, std::string> tooLong[] = {{"Wide", "D"}, {"Number", "B"}};
    // `Wide` has eight bytes where `D` has room for four, and `Number` has four where `B` has room
    // for two.
    for (const auto& [name, type] : tooLong) {
        EXPECT_EQ(store.ReadSetting("HKCU", base, name, type, Text("d"), result), 234) << name;
        EXPECT_EQ(result, Text("d")) << name;
    }
}

TEST_F(SettingsStoreEndToEndTest, WritingBelowAMissingKeyPathCreatesEveryKeyOnTheWay) {
    ASSERT_FALSE(KeyExists(kHkcu, base));
    ASSERT_EQ(store.WriteSetting("HKCU", base + "\\A\\B\\C", "v", "S", Text("x")), 0);
    for (const std::string& key : {base, base + "\\A", base + "\\A\\B", base + "\\A\\B\\C"}) {
        EXPECT_TRUE(KeyExists(kHkcu, key)) << key;
    }
}

TEST_F(SettingsStoreEndToEndTest, IniTextRoundTripsAndReadsBackAtMost254Characters) {
    const std::string file = folder.In("game.ini");
    ScratchFolder::Put(file, "[Game]\r\n");
    const std::string location = folder.Path() + "\\game.ini";  // "\" separates folders
    std::string longText(300, 'x');
    // Index 253 is the 254th character, so a right cut ends in `y`; one character more would show
    // the `z`.
    longText[253] = 'y';
    longText[254] = 'z';

    ASSERT_EQ(store.WriteSetting(location, "Game", "Short", "S", Text("C:\\Games")), 0);
    ASSERT_EQ(store.WriteSetting(location, "Game", "Long", "S", Text(longText)), 0);

    SettingValue result;
    EXPECT_EQ(store.ReadSetting(location, "game", "SHORT", "S", Text(""), result), 0);
    EXPECT_EQ(result, Text("C:\\Games"));
    EXPECT_EQ(store.ReadSetting(location, "Game", "Long", "S", Text(""), result), 0);
    EXPECT_EQ(result, Text(longText.substr(0, 254)));
    // Unlike the registry, an INI file answers 0 for a missing name, and the default is cut to 254
    // characters as well.
    EXPECT_EQ(store.ReadSetting(location, "Game", "Missing", "S", Text(longText), result), 0);
    EXPECT_EQ(result, Text(longText.substr(0, 254)));
    // All 300 characters are in the file; the cut belongs to reading, not to writing.
    EXPECT_EQ(ScratchFolder::Read(file), "[Game]\r\nShort=C:\\Games\r\nLong=" + longText + "\r\n");
}

TEST_F(SettingsStoreEndToEndTest, IniWritesOfBooleansAndIntegersLeaveTheFileUntouched) {
    const std::string file = folder.In("game.ini");
    const std::string before = "[Game]\r\nFlag=1\r\n";
    ScratchFolder::Put(file, before);
    EXPECT_EQ(store.WriteSetting(file, "Game", "Flag", "B", true), 99);
    EXPECT_EQ(store.WriteSetting(file, "Game", "Count", "D", std::int32_t{3}), 99);
    EXPECT_EQ(ScratchFolder::Read(file), before);
    // The listing shows that the refused writes left no second file beside the INI file.
    EXPECT_EQ(ScratchFolder::Names(folder.Path()), std::vector<std::string>{"game.ini"});
}

}  // namespace
