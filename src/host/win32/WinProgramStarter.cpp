#include "host/win32/WinProgramStarter.h"

#include <windows.h>

#include <string_view>

#include "host/FailureText.h"
#include "host/WindowsCommandLine.h"
#include "host/win32/WinError.h"

namespace host {

namespace {

constexpr const char* kBlanks = " \t";

bool IsFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The program a failed line named, for the message. A quoted program and a bare name stand as
// they are. An unquoted path with blanks is read as the system reads it, the shortest text up to
// a blank that is a file; when none is, the whole text before any quote, so that a missing game
// in "C:\My Games" is named by its whole path rather than by "C:\My".
std::string ProgramNamed(std::string_view line) {
    const std::size_t start = line.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) {
        return {};
    }
    const ProgramWord word = ReadProgramWord(line);
    if (line[start] == '"' || word.text.find_first_of("\\/:") == std::string::npos ||
        IsFile(word.text)) {
        return word.text;
    }
    std::string_view run = line.substr(start, line.find('"', start) - start);
    run = run.substr(0, run.find_last_not_of(kBlanks) + 1);
    for (std::size_t blank = run.find_first_of(kBlanks, word.end - start);
         blank != std::string_view::npos; blank = run.find_first_of(kBlanks, blank + 1)) {
        const std::string candidate(run.substr(0, blank));
        if (IsFile(candidate)) {
            return candidate;
        }
    }
    return std::string(run);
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
