#include "host/win32/AudioModule.h"

#include <windows.h>

#include <utility>

#include "host/AudioModuleEntry.h"
#include "host/ModuleAudioConverter.h"
#include "host/NativeHost.h"

namespace host {

std::vector<std::string> AudioModuleCandidates(const std::string& executable) {
    const std::size_t slash = executable.find_last_of("\\/");
    const std::string folder =
        slash == std::string::npos ? std::string() : executable.substr(0, slash + 1);
    return {folder + kAudioModuleName};
}

std::string Utf8FromAnsi(const std::string& bytes) {
    return Utf8FromWide(WideFromAnsi(bytes));
}

std::unique_ptr<AudioConverter> LoadAudioConverter(std::vector<std::string> candidates) {
    return MakeModuleAudioConverter({
        .ModuleName = kAudioModuleName,
        .Candidates = std::move(candidates),
        .Exists =
            [](const std::string& path) {
                const DWORD attributes = GetFileAttributesW(WideFromAnsi(path).c_str());
                return attributes != INVALID_FILE_ATTRIBUTES &&
                       (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
            },
        // The module and the libraries it imports come from its own folder and the system's, never
        // from the current folder or the search path, where anyone's DLL of the same name may lie.
        .Load = [](const std::string& path, std::string& error) -> AudioConverter* {
            HMODULE module =
                LoadLibraryExW(WideFromAnsi(path).c_str(), nullptr,
                               LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
            if (module == nullptr) {
                error = WindowsErrorText(GetLastError());
                return nullptr;
            }
            // GetProcAddress answers with a generic function pointer, cast to the entry's type.
            auto make = reinterpret_cast<MakeAudioConverter>(
                reinterpret_cast<void*>(GetProcAddress(module, kAudioModuleEntryPoint)));
            if (make == nullptr) {
                error = WindowsErrorText(GetLastError());
                return nullptr;
            }
            return make(&Utf8FromAnsi);
        },
    });
}

std::unique_ptr<AudioConverter> MakeNativeAudioConverter() {
    return LoadAudioConverter(AudioModuleCandidates(RunningExecutable()));
}

}  // namespace host
