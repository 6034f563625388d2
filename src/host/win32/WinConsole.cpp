#include "host/win32/WinConsole.h"

#include <windows.h>

#include <io.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "host/TerminalOutput.h"

namespace host {

namespace {

// `bytes` read in `codePage` into `wide`. With `strict`, bytes that are not well-formed in the
// code page fail the conversion, which then answers false; without, they become the code page's
// stand-in characters.
bool Decode(const std::string& bytes, unsigned codePage, bool strict, std::wstring& wide) {
    wide.clear();
    if (bytes.empty()) {
        return true;
    }
    const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
    const int size = static_cast<int>(bytes.size());
    const int length = ::MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
    if (length <= 0) {
        return false;
    }
    wide.resize(static_cast<std::size_t>(length));
    return ::MultiByteToWideChar(codePage, flags, bytes.data(), size, wide.data(), length) ==
           length;
}

// The console behind `stream`, or none when the stream goes to a file, a pipe or nowhere.
HANDLE ConsoleOf(std::FILE* stream) {
    const int descriptor = _fileno(stream);
    const auto handle = descriptor < 0 ? INVALID_HANDLE_VALUE
                                       : reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) ? handle : nullptr;
}

// Writes all of `text` to `console`. The console takes a bounded amount at once, and a piece
// never ends between the two halves of a surrogate pair, which would show as two broken marks.
void WriteWide(HANDLE console, const std::wstring& text) {
    constexpr std::size_t kPiece = 8192;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t count = std::min(kPiece, text.size() - at);
        if (at + count < text.size() && IS_HIGH_SURROGATE(text[at + count - 1])) {
            --count;
        }
        DWORD written = 0;
        if (!::WriteConsoleW(console, text.data() + at, static_cast<DWORD>(count), &written,
                             nullptr) ||
            written == 0) {
            return;
        }
        at += written;
    }
}

}  // namespace

std::wstring ConsoleCharacters(const std::string& bytes, unsigned ansiCodePage) {
    std::wstring out;
    std::wstring line;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t newline = bytes.find('\n', start);
        const std::size_t end = newline == std::string::npos ? bytes.size() : newline + 1;
        const std::string piece = bytes.substr(start, end - start);
        if (!Decode(piece, CP_UTF8, true, line)) {
            Decode(piece, ansiCodePage, false, line);
        }
        out += line;
        start = end;
    }
    return out;
}

void WriteOutput(std::FILE* stream, const std::string& bytes) {
    if (const HANDLE console = ConsoleOf(stream)) {
        // What went through the stream's buffer before comes first.
        std::fflush(stream);
        WriteWide(console, ConsoleCharacters(bytes, ::GetACP()));
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

bool IsTerminal(int fd) {
    return _isatty(fd) != 0;
}

long WriteSome(int fd, const char* bytes, std::size_t size) {
    // The runtime's call takes an unsigned count; the rest waits for the next call.
    return _write(fd, bytes, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}

}  // namespace host
