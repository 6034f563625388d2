#include "host/win32/WinProgramStarter.h"

#include <windows.h>

#include <string_view>

#include "host/FailureText.h"
#include "host/WindowsCommandLine.h"
#include "host/win32/WinError.h"

namespace host {

namespace {

bool IsFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The program a failed line named, for the message. A quoted program and a bare name stand as
// they are; an unquoted path with blanks is read as the system reads it, so that a missing game
// in "C:\My Games" is named by its whole path rather than by "C:\My".
std::string ProgramNamed(std::string_view line) {
    const ProgramWord word = ReadProgramWord(line);
    if (word.text.find_first_of("\\/:") == std::string::npos) {
        return word.text;
    }
    return ExtendOverBlanks(line, word, IsFile).text;
}

}  // namespace

void WinProgramStarter::Start(const std::string& CommandLine, int WindowStyle,
                              const std::vector<std::string>& /*toolPaths*/) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(WindowStyle);
    PROCESS_INFORMATION started{};
    // The system may write into the line while it reads it, so it gets a copy of its own.
    std::string line = CommandLine;
    if (::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, &started) == FALSE) {
        const DWORD error = ::GetLastError();
        throw StartError(CannotStart(ProgramNamed(CommandLine), WindowsErrorText(error)));
    }
    // The tool neither waits for the program nor looks at it again.
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
}

}  // namespace host
