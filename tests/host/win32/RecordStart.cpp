// A stand-in for a program the tool starts. It records the command line exactly as the system
// handed it over and the show command its first window was given, so that a test can see what
// the starter passed. The record lands whole, by a rename, as "<process id>.record" in the folder
// named by GRVX3_RECORD_FOLDER: the command line, a NUL, the show command in decimal ("none" when
// the starter gave none), a NUL, the current folder it started in, a NUL. When GRVX3_GO_FILE names
// a file, the program first waits until that file exists, for at most 20 s, so that a test can tell
// that the starter did not wait.
#include <windows.h>

#include <string>

namespace {

std::string Variable(const char* name) {
    char value[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
    const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                                nullptr) != FALSE &&
                    written == bytes.size();
    return ::CloseHandle(file) != FALSE && ok;
}

}  // namespace

int main() {
    const std::string folder = Variable("GRVX3_RECORD_FOLDER");
    if (folder.empty()) {
        return 2;
    }
    const std::string go = Variable("GRVX3_GO_FILE");
    for (int waited = 0; !go.empty() && waited < 2000 &&
                         ::GetFileAttributesA(go.c_str()) == INVALID_FILE_ATTRIBUTES;
         ++waited) {
        ::Sleep(10);
    }

    STARTUPINFOA startup{};
    ::GetStartupInfoA(&startup);
    const std::string show = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0
                                 ? std::to_string(startup.wShowWindow)
                                 : std::string("none");
    std::string record = ::GetCommandLineA();
    record += '\0';
    record += show;
    record += '\0';
    char current[MAX_PATH] = {};
    const DWORD currentLength = ::GetCurrentDirectoryA(sizeof current, current);
    if (currentLength == 0 || currentLength >= sizeof current) {
        return 1;
    }
    record.append(current, currentLength);
    record += '\0';

    const std::string name = folder + "\\" + std::to_string(::GetCurrentProcessId());
    if (!WriteWhole(name + ".part", record) ||
        ::MoveFileA((name + ".part").c_str(), (name + ".record").c_str()) == FALSE) {
        return 1;
    }
    return 0;
}
