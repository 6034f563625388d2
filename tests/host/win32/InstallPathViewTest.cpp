#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "host/GameLocation.h"
#include "host/win32/WinFileSearch.h"
#include "host/win32/WinProfileApi.h"
#include "host/win32/WinRegistryApi.h"

namespace {

const std::string kGameKey = std::string("HKLM\\") + host::kInstallKey;

// Runs `reg ARGUMENTS`, the system's own registry program, waits for it and answers its exit
// code: 0 when it did what it was asked, a query finding the value.
DWORD Reg(const std::string& arguments) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    std::string line = "reg.exe " + arguments;
    DWORD exitCode = 1;
    if (::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                         nullptr, &startup, &started) != FALSE) {
        ::WaitForSingleObject(started.hProcess, 60000);
        ::GetExitCodeProcess(started.hProcess, &exitCode);
        ::CloseHandle(started.hThread);
        ::CloseHandle(started.hProcess);
    }
    return exitCode;
}

// The text of the game's value as the system reads it in one view, or "<none>".
std::string StoredIn(REGSAM view) {
    char data[MAX_PATH] = {};
    DWORD size = sizeof data;
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, host::kInstallKey, 0, KEY_QUERY_VALUE | view, &key) !=
        ERROR_SUCCESS) {
        return "<none>";
    }
    DWORD type = 0;
    const LONG answer = ::RegQueryValueExA(key, host::kInstallValueName, nullptr, &type,
                                           reinterpret_cast<BYTE*>(data), &size);
    ::RegCloseKey(key);
    if (answer != ERROR_SUCCESS || type != REG_SZ || size == 0) {
        return "<none>";
    }
    return std::string(data, size - 1);
}

// The game's key in the machine's registry, in the 32-bit view where the game's installer keeps
// it. The key is removed from both views before and after each test, so that each view holds only
// what the test put there.
class SettingsStoreInstallPathViewTest : public ::testing::Test {
protected:
    SettingsStoreInstallPathViewTest() { RemoveGameKey(); }
    ~SettingsStoreInstallPathViewTest() override { RemoveGameKey(); }

    static void RemoveGameKey() {
        for (const char* view : {"/reg:32", "/reg:64"}) {
            Reg("delete \"" + kGameKey + "\" /f " + view);
        }
    }

    host::WinRegistryApi registry;
    host::WinProfileApi profile;
    host::WinFileSearch search;
    host::SettingsStore store{registry, profile, search};
};

TEST_F(SettingsStoreInstallPathViewTest, TheFolderTheInstallerStoredIsRead) {
    const std::string folder = R"(C:\Games\GRVX3 from the installer)";
    ASSERT_EQ(Reg("add \"" + kGameKey + "\" /v InstallPath /d \"" + folder + "\" /f /reg:32"), 0u);
    // The value is in the 32-bit view only: a read in the build's default view would miss it.
    ASSERT_NE(Reg("query \"" + kGameKey + "\" /v InstallPath /reg:64"), 0u);
    ASSERT_EQ(StoredIn(KEY_WOW64_64KEY), "<none>");
    ASSERT_EQ(StoredIn(KEY_WOW64_32KEY), folder);

    std::string read;
    EXPECT_EQ(host::ReadInstallPath(store, read), 0);
    EXPECT_EQ(read, folder);
}

TEST_F(SettingsStoreInstallPathViewTest, AStoredFolderLandsWhereTheGameLooks) {
    const std::string folder = R"(C:\Games\GRVX3 chosen)";
    ASSERT_EQ(host::SaveInstallPath(store, folder), 0);

    EXPECT_EQ(Reg("query \"" + kGameKey + "\" /v InstallPath /reg:32"), 0u);
    EXPECT_NE(Reg("query \"" + kGameKey + "\" /v InstallPath /reg:64"), 0u);
    EXPECT_EQ(StoredIn(KEY_WOW64_32KEY), folder);
    EXPECT_EQ(StoredIn(KEY_WOW64_64KEY), "<none>");
    EXPECT_EQ(host::ReadInstallPath(store), folder);
}

}  // namespace
