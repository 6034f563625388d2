/*
 * Checks what the settings store reads, writes and answers when nothing below it is faked. A
 * location string is first resolved to a registry root or an existing INI file; the type letter
 * then decides how the value is encoded or decoded. Many registry tests write through the store
 * and check the raw bytes, or put raw bytes and read through the store, so that a mistake made
 * alike in both directions can't hide. The answers seen are 0 for success, 2 for a missing key or
 * value, 5 for refused rights, 99 for an unusable location or INI type, and 234 for a value too
 * long.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fakes/ScratchFolder.h"
#include "host/SettingsStore.h"
#ifdef _WIN32
#include <windows.h>

#include <sddl.h>

#include "host/win32/WinFileSearch.h"
#include "host/win32/WinProfileApi.h"
#include "host/win32/WinRegistryApi.h"
#else
#include "host/posix/IniProfile.h"
#include "host/posix/PosixFileSearch.h"
#include "host/posix/SqliteRegistry.h"
#endif

namespace {

using fakes::ScratchFolder;
using host::SettingsStore;
using host::SettingValue;
using Bytes = std::vector<std::uint8_t>;
using Key = host::RegistryApi::Key;

// These are the numbers Windows gives HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, kept as plain
// integers so that the tests also compile on Linux.
constexpr Key kHkcu = 0x80000001;
constexpr Key kHklm = 0x80000002;

// Copies size() bytes, embedded NULs included, and adds no NUL of its own. A test that expects a
// stored NUL must build its string with an explicit length, as std::string("old\0", 4).
Bytes BytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}
SettingValue Text(const std::string& text) {
    return SettingValue(text);
}

// A key path of this test's own, so that tests running side by side in one registry never meet.
std::string OwnKeyPath() {
    // current_test_info is null while no test runs, so this may be called only from a fixture or a
    // test body. The random number also keeps two runs of the same test apart.
    std::random_device seed;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("Software\\GRVX3-tests\\") + test->name() + "-" +
           std::to_string(std::mt19937_64(seed())());
}

// The store over the platform's own back ends: on Windows the system's registry, its INI calls
// and its file search; on Linux a registry database of the test's own, our INI layer and our file
// search. Registry values are put and read back through the system's calls on Windows and through
// the database on Linux, never through the store.
class SettingsStoreEndToEndTest : public ::testing::Test {
protected:
#ifdef _WIN32
    // Clears both roots, whichever the test used, and ignores the results because a root without
    // the key is no failure. On Linux the registry is a file in the test's scratch folder, so only
    // Windows needs this step.
    ~SettingsStoreEndToEndTest() override {
        // The shared parent stays: a test beside this one may be creating its own key below it,
        // which the system does one key at a time.
        for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            ::RegDeleteTreeA(root, base.c_str());
        }
    }

    // HKEY is a pointer type, so the integer roots are mapped rather than cast; anything but kHklm
    // means the current user.
    static HKEY Root(Key root) {
        return root == kHklm ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    }

    // The exact bytes of a registry value, or nothing when it is missing.
    std::optional<Bytes> Stored(Key root, const std::string& key, const std::string& name,
                                std::uint32_t* type = nullptr) {
        HKEY handle = nullptr;
        if (::RegOpenKeyExA(Root(root), key.c_str(), 0, KEY_QUERY_VALUE, &handle) != 0) {
            return std::nullopt;
        }
        DWORD storedType = 0;
        DWORD size = 0;
        std::optional<Bytes> bytes;
        // The first call passes no buffer and learns only the size; the second fills a buffer of
        // that size. A value that exists without data gives an empty vector, which keeps it apart
        // from a missing one.
        if (::RegQueryValueExA(handle, name.c_str(), nullptr, &storedType, nullptr, &size) == 0) {
            bytes = Bytes(size);
            if (::RegQueryValueExA(handle, name.c_str(), nullptr, &storedType, bytes->data(),
                                   &size) != 0) {
                bytes.reset();
            }
        }
        ::RegCloseKey(handle);
        // For a missing value in an existing key this writes 0. When the key can't be opened, the
        // function has already returned and the caller's type is untouched.
        if (type != nullptr) {
            *type = storedType;
        }
        return bytes;
    }

    // Stores the bytes exactly as given under any type number, so a test can make values such as a
    // text without its NUL. A failed ASSERT leaves only this helper; the calling test goes on.
    void PutRaw(Key root, const std::string& key, const std::string& name, std::uint32_t type,
                const Bytes& bytes) {
        HKEY handle = nullptr;
        ASSERT_EQ(::RegCreateKeyExA(Root(root), key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                    &handle, nullptr),
                  0);
        ASSERT_EQ(::RegSetValueExA(handle, name.c_str(), 0, type, bytes.data(),
                                   static_cast<DWORD>(bytes.size())),
                  0);
        ::RegCloseKey(handle);
    }

    // Any failed open counts as absent, so a key that refuses the right to query would also answer
    // false.
    bool KeyExists(Key root, const std::string& key) {
        HKEY handle = nullptr;
        if (::RegOpenKeyExA(Root(root), key.c_str(), 0, KEY_QUERY_VALUE, &handle) != 0) {
            return false;
        }
        ::RegCloseKey(handle);
        return true;
    }

    // Windows keeps a file hidden by its attribute, whatever its name.
    static void Hide(const std::string& path) {
        ASSERT_NE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN), FALSE);
    }
#else
    std::optional<Bytes> Stored(Key root, const std::string& key, const std::string& name,
                                std::uint32_t* type = nullptr) {
        Key handle = 0;
        if (registry.RegOpenKeyExA(root, key, 0, 1, handle) != 0) {
            return std::nullopt;
        }
        std::uint32_t size = 0;
        std::optional<Bytes> bytes;
        // The same size-then-data pair as on Windows, but type is handed straight to the query,
        // and this helper sets nothing itself when the value is missing.
        if (registry.RegQueryValueExA(handle, name, type, nullptr, &size) == 0) {
            bytes = Bytes(size);
            if (registry.RegQueryValueExA(handle, name, type, bytes->data(), &size) != 0) {
                bytes.reset();
            }
        }
        registry.RegCloseKey(handle);
        return bytes;
    }

    void PutRaw(Key root, const std::string& key, const std::string& name, std::uint32_t type,
                const Bytes& bytes) {
        Key handle = 0;
        // Creating a key that is already there opens it, so a test may put several values below
        // the same key.
        ASSERT_EQ(registry.RegCreateKeyExA(root, key, "", 0, 6, handle, nullptr), 0);
        ASSERT_EQ(registry.RegSetValueExA(handle, name, type, bytes.data(),
                                          static_cast<std::uint32_t>(bytes.size())),
                  0);
        registry.RegCloseKey(handle);
    }

    bool KeyExists(Key root, const std::string& key) {
        Key handle = 0;
        if (registry.RegOpenKeyExA(root, key, 0, 1, handle) != 0) {
            return false;
        }
        registry.RegCloseKey(handle);
        return true;
    }

    // A name that starts with "." is what hides a file on Linux.
    static void Hide(const std::string&) {}
#endif

    // The order of these members matters: the registry needs folder for its path on Linux, and the
    // store needs the three back ends. They are destroyed in reverse, so the store goes first and
    // the registry goes before the folder that holds its file.
    const std::string base = OwnKeyPath();
    ScratchFolder folder;
#ifdef _WIN32
    host::WinRegistryApi registry;
    host::WinProfileApi profile;
    host::WinFileSearch search;
#else
    host::SqliteRegistry registry{folder.In("store/registry.db")};
    host::IniProfile profile;
    host::PosixFileSearch search;
#endif
    SettingsStore store{registry, profile, search};
};

TEST_F(SettingsStoreEndToEndTest, LowerCaseHklmAddressesTheMachineRoot) {
    const std::string key = base + "\\GRVX3PC";
    // On Windows, writing below the machine root usually needs elevated rights; without them this
    // test fails here.
    EXPECT_EQ(store.WriteSetting("hklm", key, "InstallPath", "S", Text("D:\\GRVX3")), 0);

    std::uint32_t type = 0;
    // The text has 8 characters and is stored with its NUL, hence 9 bytes. Type 1, checked next,
    // is REG_SZ.
    EXPECT_EQ(Stored(kHklm, key, "InstallPath", &type), BytesOf(std::string("D:\\GRVX3\0", 9)));
    EXPECT_EQ(type, 1u);
    SettingValue result;
    EXPECT_EQ(store.ReadSetting("HKLM", key, "InstallPath", "S", Text(""), result), 0);
    EXPECT_EQ(result, Text("D:\\GRVX3"));
    // The same key under the other root must be empty, which shows that the value went to the
    // machine root alone.
    EXPECT_EQ(store.ReadSetting("HKCU", key, "InstallPath", "S", Text(""), result), 2);
}

TEST_F(SettingsStoreEndToEndTest, TheLongRootNameIsNoLocationUnlessSuchAFileExists) {
    const std::string key = base + "\\GRVX3PC";
    const std::filesystem::path previous = std::filesystem::current_path();
    // The unknown root name is tried as a relative file name, so the working folder moves to one
    // where no such file exists yet.
    std::filesystem::current_path(folder.Path());
    SettingValue result;
    const std::int32_t read =
        store.ReadSetting("HKEY_LOCAL_MACHINE", key, "InstallPath", "S", Text("d"), result);
    const std::int32_t write =
        store.WriteSetting("HKEY_LOCAL_MACHINE", key, "InstallPath", "S", Text("x"));
    ScratchFolder::Put(folder.In("HKEY_LOCAL_MACHINE"), "");
    const std::uint32_t root = store.ResolveRoot("HKEY_LOCAL_MACHINE");
    // Restored before the checks, because the current folder belongs to the whole process and
    // Windows won't delete a folder that is in use as one.
    std::filesystem::current_path(previous);

    EXPECT_EQ(read, 99);
    EXPECT_EQ(result, Text("d"));
    EXPECT_EQ(write, 99);
    EXPECT_EQ(root, 1u);  // now an INI file in the current folder
    // A refused write must not leave an empty key behind either.
    EXPECT_FALSE(KeyExists(kHklm, key));
}

TEST_F(SettingsStoreEndToEndTest, AFolderAHiddenFileOrAMissingFileIsNoLocation) {
    // The file holds the very entry that is asked for, so a store that accepted it would answer 0
    // with "x" instead of 99.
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
    // A write must not create the INI file it fails to find.
    EXPECT_FALSE(ScratchFolder::Exists(folder.In("missing.ini")));
}

TEST_F(SettingsStoreEndToEndTest, AMissingKeyOrValueAnswers2AndLeavesTheDefault) {
    // Makes the second case a missing value in an existing key, while the first lacks the key
    // itself.
    ASSERT_EQ(store.WriteSetting("HKCU", base + "\\Here", "Present", "S", Text("x")), 0);
    const std::pair<std::string, std::string> missing[] = {{base + "\\Nowhere", "Present"},
                                                           {base + "\\Here", "Absent"}};
    for (const auto& [key, name] : missing) {
        for (const std::string type : {"S", "B", "D"}) {
            SettingValue result;
            EXPECT_EQ(store.ReadSetting("HKCU", key, name, type, std::int32_t{7}, result), 2)
                << key << " " << name << " " << type;
            // The default is an integer even where "S" or "B" is asked for: it comes back as
            // given, not converted to the requested type.
            EXPECT_EQ(result, SettingValue(std::int32_t{7}));
        }
    }
}

TEST_F(SettingsStoreEndToEndTest, ATextValueHoldingOnlyItsNulReadsAsEmptyText) {
    // The stored size decides. One byte, even if it is just the NUL, is a text and replaces the
    // default; no bytes at all leave the default, though the answer is still 0.
    PutRaw(kHkcu, base, "OnlyNul", 1, {0});
    PutRaw(kHkcu, base, "NoData", 1, {});
    SettingValue result;
    EXPECT_EQ(store.ReadSetting("HKCU", base, "OnlyNul", "S", Text("dflt"), result), 0);
    EXPECT_EQ(result, Text(""));
    EXPECT_EQ(store.ReadSetting("HKCU", base, "NoData", "S", Text("dflt"), result), 0);
    EXPECT_EQ(result, Text("dflt"));
}

TEST_F(SettingsStoreEndToEndTest, TextComesBackUnchangedWhateverItsLength) {
    // The lengths lie around 255 and 256, where a fixed 256-byte buffer would start to cut, and
    // 70000 goes past what 16 bits can count.
    for (const std::size_t length : {0u, 1u, 254u, 255u, 256u, 70000u}) {
        std::string text(length, ' ');
        for (std::size_t i = 0; i < length; ++i) {
            // i % 255 runs from 0 to 254, so the bytes run from 1 to 255: position 254 gets 255
            // and position 255 starts again at 1.
            text[i] = static_cast<char>(1 + i % 255);  // every byte but NUL
        }
        ASSERT_EQ(store.WriteSetting("HKCU", base, "Text", "S", Text(text)), 0);
        SettingValue result;
        EXPECT_EQ(store.ReadSetting("HKCU", base, "Text", "S", Text("d"), result), 0);
        EXPECT_EQ(result, Text(text)) << length;
    }
}

TEST_F(SettingsStoreEndToEndTest, BooleansAreStoredAsTwoBytesAndReadBack) {
    // True is the 16-bit value -1, not 1, so both of its bytes are FF.
    const std::pair<bool, Bytes> cases[] = {{true, {0xFF, 0xFF}}, {false, {0x00, 0x00}}};
    for (const auto& [flag, bytes] : cases) {
        ASSERT_EQ(store.WriteSetting("HKCU", base, "Flag", "B", flag), 0);
        std::uint32_t type = 0;
        EXPECT_EQ(Stored(kHkcu, base, "Flag", &type), bytes);
        // Type 3 is REG_BINARY, so a boolean can't be told from other binary data by its type.
        EXPECT_EQ(type, 3u);
        SettingValue result;
        // The type letter is taken in lower case too, and it, not the text default, makes the
        // result a boolean.
        EXPECT_EQ(store.ReadSetting("HKCU", base, "Flag", "b", Text(""), result), 0);
        EXPECT_EQ(result, SettingValue(flag));
    }
}

TEST_F(SettingsStoreEndToEndTest, MinusOneIsStoredAsFourFFBytesAndReadBack) {
    ASSERT_EQ(store.WriteSetting("HKCU", base, "Number", "D", std::int32_t{-1}), 0);
    std::uint32_t type = 0;
    // All four bytes are alike, so this shows the width and the sign but says nothing about byte
    // order. Type 4 is REG_DWORD.
    EXPECT_EQ(Stored(kHkcu, base, "Number", &type), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(type, 4u);
    SettingValue result;
    EXPECT_EQ(store.ReadSetting("HKCU", base, "Number", "D", Text(""), result), 0);
    EXPECT_EQ(result, SettingValue(std::int32_t{-1}));
}

TEST_F(SettingsStoreEndToEndTest, AnIntegerOutside16BitsWritesNoValueButCreatesTheKey) {
    const std::string key = base + "\\New\\Deep";
    // 40000 is above 32767, the largest signed 16-bit number. The answer is still 0, so a caller
    // can't learn from it that no value was stored.
    EXPECT_EQ(store.WriteSetting("HKCU", key, "Number", "D", std::int32_t{40000}), 0);
    EXPECT_TRUE(KeyExists(kHkcu, key));
    EXPECT_EQ(Stored(kHkcu, key, "Number"), std::nullopt);
}

TEST_F(SettingsStoreEndToEndTest, ReadsTakeTheBytesFoundWhateverTheirType) {
    ASSERT_EQ(store.WriteSetting("HKCU", base, "Flag", "B", true), 0);
    ASSERT_EQ(store.WriteSetting("HKCU", base, "Number", "D", std::int32_t{1}), 0);
    // Type 11 is REG_QWORD, whose 8 bytes are twice what a "D" value holds.
    PutRaw(kHkcu, base, "Wide", 11, {1, 2, 3, 4, 5, 6, 7, 8});
    SettingValue result;
    EXPECT_EQ(store.ReadSetting("HKCU", base, "Flag", "D", Text("d"), result), 0);
    // FF FF fills the low two of four bytes and the upper two count as zero, which gives 65535 and
    // not -1.
    EXPECT_EQ(result, SettingValue(std::int32_t{0xFFFF}));  // the two bytes as the low half
    // A value longer than the buffer its type letter reads into answers 234.
    const std::pair<std::string, std::string> tooLong[] = {{"Wide", "D"}, {"Number", "B"}};
    for (const auto& [name, type] : tooLong) {
        EXPECT_EQ(store.ReadSetting("HKCU", base, name, type, Text("d"), result), 234) << name;
        // The default must come back whole, with none of the bytes that would have fitted.
        EXPECT_EQ(result, Text("d")) << name;
    }
}

TEST_F(SettingsStoreEndToEndTest, WritingBelowAMissingKeyPathCreatesEveryKeyOnTheWay) {
    // If base were already there, finding it afterwards would prove nothing about the write.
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
    // Marks the 254th and 255th characters, so a cut in the right place ends with "y" and drops
    // "z"; a cut one character off either way would show.
    longText[253] = 'y';
    longText[254] = 'z';

    ASSERT_EQ(store.WriteSetting(location, "Game", "Short", "S", Text("C:\\Games")), 0);
    ASSERT_EQ(store.WriteSetting(location, "Game", "Long", "S", Text(longText)), 0);

    SettingValue result;
    // Section and entry names are matched without regard to case.
    EXPECT_EQ(store.ReadSetting(location, "game", "SHORT", "S", Text(""), result), 0);
    EXPECT_EQ(result, Text("C:\\Games"));
    EXPECT_EQ(store.ReadSetting(location, "Game", "Long", "S", Text(""), result), 0);
    EXPECT_EQ(result, Text(longText.substr(0, 254)));
    // A missing INI entry answers 0, unlike the 2 of the registry, and the default is cut to 254
    // characters just as a stored text is.
    EXPECT_EQ(store.ReadSetting(location, "Game", "Missing", "S", Text(longText), result), 0);
    EXPECT_EQ(result, Text(longText.substr(0, 254)));
    // The file keeps all 300 characters: only reading cuts. New entries follow in the order
    // written, with the CRLF line ends the file already had.
    EXPECT_EQ(ScratchFolder::Read(file), "[Game]\r\nShort=C:\\Games\r\nLong=" + longText + "\r\n");
}

TEST_F(SettingsStoreEndToEndTest, IniWritesOfBooleansAndIntegersLeaveTheFileUntouched) {
    const std::string file = folder.In("game.ini");
    const std::string before = "[Game]\r\nFlag=1\r\n";
    ScratchFolder::Put(file, before);
    // Flag is present and Count is not, so the comparison below would catch both an overwritten
    // line and an added one.
    EXPECT_EQ(store.WriteSetting(file, "Game", "Flag", "B", true), 99);
    EXPECT_EQ(store.WriteSetting(file, "Game", "Count", "D", std::int32_t{3}), 99);
    EXPECT_EQ(ScratchFolder::Read(file), before);
    EXPECT_EQ(ScratchFolder::Names(folder.Path()), std::vector<std::string>{"game.ini"});
}

#ifdef _WIN32
// Sets a key's access list from its text form, as "D:(A;;KA;;;WD)".
void SetAccessList(const std::string& key, const char* accessList) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_NE(::ConvertStringSecurityDescriptorToSecurityDescriptorA(accessList, SDDL_REVISION_1,
                                                                     &descriptor, nullptr),
              FALSE);
    HKEY handle = nullptr;
    // WRITE_DAC is the only right asked for, and the deny list used below leaves it alone; that is
    // why a second call can open the locked key and undo the first.
    ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, WRITE_DAC, &handle), 0);
    // An EXPECT rather than an ASSERT, so that the handle and the system-allocated descriptor are
    // released even when this fails.
    EXPECT_EQ(::RegSetKeySecurity(handle, DACL_SECURITY_INFORMATION, descriptor), 0);
    ::RegCloseKey(handle);
    ::LocalFree(descriptor);
}

TEST_F(SettingsStoreEndToEndTest, AKeyThatRefusesTheRightsTheStoreAsksForAnswers5) {
    const std::string key = base + "\\Locked";
    // Written while the key still has its normal rights; once it is locked the store could no
    // longer put a value there.
    ASSERT_EQ(store.WriteSetting("HKCU", key, "Kept", "S", Text("old")), 0);
    // Everyone is refused reading and setting values, the key's owner too.
    SetAccessList(key, "D:(D;;0x3;;;WD)(A;;KA;;;WD)");

    // Windows goes through an access list in order, so the deny entry placed first wins over the
    // full access granted after it.
    SettingValue result;
    const std::int32_t read = store.ReadSetting("HKCU", key, "Kept", "S", Text("dflt"), result);
    const std::int32_t write = store.WriteSetting("HKCU", key, "Kept", "S", Text("new"));
    SetAccessList(key, "D:(A;;KA;;;WD)");

    EXPECT_EQ(read, 5);
    EXPECT_EQ(result, Text("dflt"));
    EXPECT_EQ(write, 5);
    // Stored needs the right to query values itself, so it can look only after the second list has
    // given access back.
    EXPECT_EQ(Stored(kHkcu, key, "Kept"), BytesOf(std::string("old\0", 4)));
}

TEST_F(SettingsStoreEndToEndTest, AKeyOpenedForReadingRefusesAWriteWith5) {
    ASSERT_EQ(store.WriteSetting("HKCU", base, "Kept", "S", Text("old")), 0);
    Key handle = 0;
    // A handle keeps the rights it was opened with, so the write below is refused although the
    // same user may write to this key through another handle.
    ASSERT_EQ(registry.RegOpenKeyExA(kHkcu, base, 0, host::RegistryApi::kKeyQueryValue, handle), 0);
    const Bytes data = BytesOf(std::string("new\0", 4));
    EXPECT_EQ(registry.RegSetValueExA(handle, "Kept", 1, data.data(), 4), 5);
    // The refused write leaves the handle valid, and it must still be closed.
    EXPECT_EQ(registry.RegCloseKey(handle), 0);
    EXPECT_EQ(Stored(kHkcu, base, "Kept"), BytesOf(std::string("old\0", 4)));
}
#endif

}  // namespace
