#include "host/win32/WinProgramStarter.h"

#include <windows.h>

#include <string_view>

#include "host/FailureText.h"
#include "host/StartError.h"
#include "host/WindowsCommandLine.h"
#include "host/win32/WinError.h"

namespace host {

namespace {

// The reason a working folder cannot be entered, or 0 when it can: the check comes before the
// start, so that the message names the folder rather than leaving the system's bare reason.
DWORD FolderFault(const std::string& folder) {
    const DWORD attributes = ::GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return ::GetLastError();
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ERROR_DIRECTORY;
}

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
                              const std::vector<std::string>& /*toolPaths*/,
                              const std::string& workingFolder) {
    if (!workingFolder.empty()) {
        if (const DWORD fault = FolderFault(workingFolder); fault != 0) {
            throw StartError(
                CannotStartIn(ProgramNamed(CommandLine), workingFolder, WindowsErrorText(fault)));
        }
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(WindowStyle);
    PROCESS_INFORMATION started{};
    // The system may write into the line while it reads it, so it gets a copy of its own.
    std::string line = CommandLine;
    const char* folder = workingFolder.empty() ? nullptr : workingFolder.c_str();
    if (::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder,
                         &startup, &started) == FALSE) {
        const DWORD error = ::GetLastError();
        // The system's texts name the program as their insert, as its own messages do.
        const std::string program = ProgramNamed(CommandLine);
        throw StartError(CannotStart(program, WindowsErrorText(error, program)));
    }
    // The tool neither waits for the program nor looks at it again.
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
}

}  // namespace host
