#pragma once

#include <windows.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

// The build machine's shell for the Windows tests, which run under Wine: the audio tests make
// their fixtures with the Linux ffmpeg program and read written files back with it, as the Linux
// tests do. Wine starts a Linux program that CreateProcess is given, with the command line split by
// the Windows rules, but keeps no process for it to wait on and hands it none of the caller's
// handles: the command writes its output and then its status to files, and the status file's
// arrival is its end.

namespace fakes {
namespace shell {

inline std::wstring Wide(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                           wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(length));
    return wide;
}

// One argument by the Windows rules: quoted, a quote escaped, backslashes before one doubled.
inline std::wstring Argument(const std::wstring& text) {
    std::wstring out = L"\"";
    std::size_t slashes = 0;
    for (wchar_t c : text) {
        if (c == L'\\') {
            ++slashes;
        } else {
            out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
            slashes = 0;
        }
        out += c;
    }
    out.append(slashes, L'\\');
    return out + L"\"";
}

// The Linux path at which Wine keeps the file of the Windows path `path`; none outside Wine.
inline std::string UnixPath(const std::string& path) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    const std::wstring wide(path.begin(), path.end());
    char* name = unixName != nullptr ? unixName(wide.c_str()) : nullptr;
    if (name == nullptr) {
        return {};
    }
    std::string unix = name;
    HeapFree(GetProcessHeap(), 0, name);
    return unix;
}

inline std::string ShellWord(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

inline std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace shell

// The output of a command of the Linux shell, standard error included; throws when it fails.
inline std::string Shell(const std::string& command) {
    static long made = 0;
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(sizeof temp, temp);
    const std::string folder = std::string(temp) + "grvx3-shell-" +
                               std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made);
    if (!CreateDirectoryA(folder.c_str(), nullptr)) {
        throw std::runtime_error("cannot make " + folder + " for " + command);
    }
    const std::string out = folder + "\\out";
    const std::string status = folder + "\\status";
    const std::string unixOut = shell::ShellWord(shell::UnixPath(out));
    const std::string unixStatus = shell::ShellWord(shell::UnixPath(status));
    const std::string script = "{ " + command + "\n} >" + unixOut + " 2>&1 </dev/null; echo $? >" +
                               unixStatus + ".part; mv " + unixStatus + ".part " + unixStatus;
    std::wstring line = L"sh -c " + shell::Argument(shell::Wide(script));
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION started{};
    const BOOL ran = CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0,
                                    nullptr, nullptr, &start, &started);
    for (HANDLE handle : {started.hProcess, started.hThread}) {
        if (handle != nullptr) {
            CloseHandle(handle);
        }
    }
    // The tests' own time limits bound the wait.
    while (ran && GetFileAttributesA(status.c_str()) == INVALID_FILE_ATTRIBUTES) {
        Sleep(2);
    }
    const std::string output = shell::ReadWhole(out);
    const std::string code = shell::ReadWhole(status);
    DeleteFileA(out.c_str());
    DeleteFileA(status.c_str());
    RemoveDirectoryA(folder.c_str());
    if (!ran || code != "0\n") {
        throw std::runtime_error(command + " failed: " + output);
    }
    return output;
}

// `text` as one word of a shell command; a Windows path ("C:\...") becomes the Linux path Wine
// keeps the file at, which the Linux programs open.
inline std::string Quoted(const std::string& text) {
    if (text.size() > 2 && text[1] == ':' && (text[2] == '\\' || text[2] == '/')) {
        if (const std::string unix = shell::UnixPath(text); !unix.empty()) {
            return shell::ShellWord(unix);
        }
    }
    return shell::ShellWord(text);
}

}  // namespace fakes
