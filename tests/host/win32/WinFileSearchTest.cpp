#include "host/win32/WinFileSearch.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fakes/ScratchFolder.h"

namespace {

using fakes::ScratchFolder;

class WinFileSearchTest : public ::testing::Test {
protected:
    WinFileSearchTest() {
        const std::pair<const char*, DWORD> files[] = {
            {"plain.ini", FILE_ATTRIBUTE_NORMAL},
            {"readonly.ini", FILE_ATTRIBUTE_READONLY},
            {"archive.ini", FILE_ATTRIBUTE_ARCHIVE},
            {"both.ini", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
            {"hidden.ini", FILE_ATTRIBUTE_HIDDEN},
            {"system.ini", FILE_ATTRIBUTE_SYSTEM},
            {"hiddenreadonly.ini", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY},
            {"unseen\\hidden.ini", FILE_ATTRIBUTE_HIDDEN},
            {"unseen\\system.ini", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE},
            {"sub.ini\\inner.ini", FILE_ATTRIBUTE_NORMAL},
        };
        std::filesystem::create_directories(In("unseen\\folder.ini"));
        std::filesystem::create_directories(In("sub.ini"));
        std::filesystem::create_directories(In("empty\\only"));
        for (const auto& [name, attributes] : files) {
            ScratchFolder::Put(In(name), "[Game]\r\n");
            EXPECT_NE(::SetFileAttributesA(In(name).c_str(), attributes), FALSE) << name;
        }
    }
    ~WinFileSearchTest() override {
        // A read-only file would outlive the folder's removal.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
            ::SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
    }

    std::string In(const std::string& name) const { return folder.Path() + "\\" + name; }

    ScratchFolder folder;
    host::WinFileSearch search;
};

TEST_F(WinFileSearchTest, FindsOnlyOrdinaryFiles) {
    const std::pair<std::string, bool> cases[] = {
        {In("plain.ini"), true},
        {In("readonly.ini"), true},
        {In("archive.ini"), true},
        {In("both.ini"), true},
        {In("PLAIN.INI"), true},  // Windows file names ignore letter case
        {folder.Path() + "/plain.ini", true},
        {In("hidden.ini"), false},
        {In("system.ini"), false},
        {In("hiddenreadonly.ini"), false},
        {In("sub.ini"), false},
        {In("missing.ini"), false},
        {In("sub.ini\\inner.ini"), true},
    };
    for (const auto& [pattern, found] : cases) {
        EXPECT_EQ(search.FindOrdinaryFile(pattern), found) << pattern;
    }
}

TEST_F(WinFileSearchTest, WildcardsMatchAnyOrdinaryFileOfTheFolder) {
    const std::pair<std::string, bool> cases[] = {
        {In("*.ini"), true},          {In("pl?in.ini"), true},
        {In("p*n.ini"), true},        {In("r*"), true},
        {In("hid*"), false},           // only hidden files match
        {In("sys*.ini"), false},       // only a system file matches
        {In("unseen\\*"), false},      // hidden and system files and a folder
        {In("unseen\\*.ini"), false},  // the folder named like an INI file does not count
        {In("empty\\*"), false},       // a folder and its "." and ".." entries
        {In("x?.ini"), false},
    };
    for (const auto& [pattern, found] : cases) {
        EXPECT_EQ(search.FindOrdinaryFile(pattern), found) << pattern;
    }
}

// The first drive letter from Q: on that names no drive.
std::string MissingDrive() {
    const DWORD drives = ::GetLogicalDrives();
    for (char letter = 'Q'; letter <= 'Y'; ++letter) {
        if ((drives & (1u << (letter - 'A'))) == 0) {
            return std::string(1, letter) + ":";
        }
    }
    return {};
}

TEST_F(WinFileSearchTest, ASearchTheSystemRefusesFindsNothing) {
    const std::string drive = MissingDrive();
    ASSERT_FALSE(drive.empty()) << "every drive letter from Q: to Y: is in use";
    const std::string cases[] = {
        "",
        In(""),                    // a folder path ending in "\"
        In("a|b.ini"),             // a character no file name may hold
        In("s*\\inner.ini"),       // a wildcard outside the last name
        drive + "\\settings.ini",  // no such drive
        drive + "\\*",
    };
    for (const std::string& pattern : cases) {
        EXPECT_FALSE(search.FindOrdinaryFile(pattern)) << pattern;
    }
}

}  // namespace
