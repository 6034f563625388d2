// The editor's manifest in the built program, read as the system reads it when the program starts:
// the resource itself, then the settings of the activation context the system makes from it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A file in this test program's folder, where the build puts the editor too.
std::wstring Beside(const std::wstring& name) {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

// The bytes of a module's process manifest, the one the system reads as the program starts;
// empty when it has none.
std::string ProcessManifestOf(HMODULE module) {
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (found == nullptr) {
        return {};
    }
    HGLOBAL loaded = ::LoadResource(module, found);
    const auto* bytes = static_cast<const char*>(::LockResource(loaded));
    return bytes != nullptr ? std::string(bytes, ::SizeofResource(module, found)) : std::string{};
}

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());  // the settings read here are ASCII
}

class EditorManifestTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring path = Beside(L"" GRVX3_EDITOR_FILE_NAME);
        editor = ::LoadLibraryExW(path.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(editor, nullptr) << "the editor is built beside the tests";
        // The activation context the system makes from the program's manifest as it starts it.
        ACTCTXW request{};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = path.c_str();
        request.lpResourceName = MAKEINTRESOURCEW(1);
        context = ::CreateActCtxW(&request);
        ASSERT_NE(context, INVALID_HANDLE_VALUE)
            << "the system refuses the manifest: error " << ::GetLastError();
    }

    void TearDown() override {
        if (context != INVALID_HANDLE_VALUE) {
            ::ReleaseActCtx(context);
        }
        if (editor != nullptr) {
            ::FreeLibrary(editor);
        }
    }

    // A setting of the manifest's windowsSettings in the namespace `space`, as the system reads
    // it; "(none)" when the manifest does not set it.
    std::string Setting(const wchar_t* space, const wchar_t* name) const {
        wchar_t value[256] = {};
        SIZE_T written = 0;
        if (!::QueryActCtxSettingsW(0, context, space, name, value, std::size(value), &written)) {
            return "(none)";
        }
        return Narrow(value);
    }

    HMODULE editor = nullptr;
    HANDLE context = INVALID_HANDLE_VALUE;
};

TEST_F(EditorManifestTest, TheEditorCarriesItAsItsProcessManifestAndTheTestsRunWithTheSame) {
    const std::string manifest = ProcessManifestOf(editor);
    ASSERT_FALSE(manifest.empty());
    EXPECT_EQ(manifest.rfind("<?xml", 0), 0u) << manifest.substr(0, 40);
    EXPECT_EQ(ProcessManifestOf(::GetModuleHandleW(nullptr)), manifest)
        << "the window's tests run with a manifest other than the editor's";
}

TEST_F(EditorManifestTest, ItAsksForPerMonitorV2AwarenessWithTheOlderSystemsFallbacks) {
    // Windows 10 from 1703 takes the first value it knows of the list; 8.1 reads only dpiAware.
    const std::string awareness =
        Setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness");
    EXPECT_EQ(awareness.substr(0, awareness.find(',')), "PerMonitorV2") << awareness;
    EXPECT_NE(awareness.find("PerMonitor", awareness.find(',')), std::string::npos)
        << "early Windows 10 falls back to per monitor: " << awareness;
    EXPECT_EQ(Setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"),
              "true/pm");
}

TEST_F(EditorManifestTest, ItRunsAsItsInvokerWithoutUserInterfaceAccess) {
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level{};
    SIZE_T written = 0;
    ASSERT_TRUE(::QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext, &level,
                               sizeof level, &written));
    EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(level.UiAccess, 0u);
}

TEST_F(EditorManifestTest, ItNamesEachWindowsFrom7To11AsSupported) {
    struct System {
        const char* name;
        GUID id;
    };
    const System systems[] = {
        {"Windows 7",
         {0x35138b9a, 0x5d96, 0x4fbd, {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}}},
        {"Windows 8",
         {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}}},
        {"Windows 8.1",
         {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}}},
        {"Windows 10 and 11",
         {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}}},
    };
    SIZE_T size = 0;
    ::QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext, nullptr, 0,
                   &size);
    ASSERT_GE(size, sizeof(DWORD));
    std::vector<std::byte> buffer(size);
    ASSERT_TRUE(::QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext,
                               buffer.data(), buffer.size(), &size));
    // A count, then one element an entry: an id and a type, to which Windows 10 from 1903 adds
    // the highest version tested, eight-byte aligned. The size told which layout this system has.
    DWORD count = 0;
    std::memcpy(&count, buffer.data(), sizeof count);
    const bool withVersion = size >= 8 + 32 * static_cast<SIZE_T>(count);
    const std::size_t first = withVersion ? 8 : 4;
    const std::size_t stride = withVersion ? 32 : 20;
    ASSERT_GE(size, first + stride * count);
    std::vector<GUID> supported;
    for (DWORD i = 0; i < count; ++i) {
        const std::byte* element = buffer.data() + first + stride * i;
        GUID id{};
        DWORD type = 0;
        std::memcpy(&id, element, sizeof id);
        std::memcpy(&type, element + sizeof id, sizeof type);
        if (type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) {
            supported.push_back(id);
        }
    }
    for (const System& system : systems) {
        SCOPED_TRACE(system.name);
        int found = 0;
        for (const GUID& id : supported) {
            found += ::IsEqualGUID(id, system.id) ? 1 : 0;
        }
        EXPECT_EQ(found, 1);
    }
    EXPECT_EQ(supported.size(), std::size(systems)) << "only the systems above";
}

// The tests' process starts with the same manifest: the system gave it per-monitor awareness.
TEST(ManifestAppliedTest, TheSystemMakesTheProgramPerMonitorAware) {
    using ContextOfThread = DPI_AWARENESS_CONTEXT(WINAPI*)();
    using AwarenessOf = int(WINAPI*)(DPI_AWARENESS_CONTEXT);
    // Loaded here, since nothing else of this program needs it.
    HMODULE user32 = ::LoadLibraryW(L"user32.dll");
    const auto contextOfThread = reinterpret_cast<ContextOfThread>(
        reinterpret_cast<void*>(::GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
    const auto awarenessOf = reinterpret_cast<AwarenessOf>(
        reinterpret_cast<void*>(::GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    if (contextOfThread == nullptr || awarenessOf == nullptr) {
        GTEST_SKIP() << "a system before Windows 10 1607 has no per-monitor awareness to ask of";
    }
    constexpr int kPerMonitorAware = 2;  // DPI_AWARENESS_PER_MONITOR_AWARE
    EXPECT_EQ(awarenessOf(contextOfThread()), kPerMonitorAware);
}

}  // namespace
