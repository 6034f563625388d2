#include "host/win32/AnsiText.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>

namespace host {

namespace {

// `text` in `codePage`, with the given flags and, where the code page allows it, a note of a
// character that it could not carry.
std::string Narrow(const std::wstring& text, unsigned codePage, DWORD flags, BOOL* lost) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length =
        ::WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, nullptr, lost);
    std::string bytes(static_cast<std::size_t>(std::max(length, 0)), '\0');
    ::WideCharToMultiByte(codePage, flags, text.data(), size, bytes.data(), length, nullptr, lost);
    return bytes;
}

}  // namespace

std::wstring WideFromAnsi(const std::string& bytes) {
    if (bytes.empty()) {
        return {};
    }
    const int size = static_cast<int>(bytes.size());
    const int length = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, wide.data(), length);
    return wide;
}

std::optional<std::string> AnsiFromWide(const std::wstring& text) {
    BOOL lost = FALSE;
    std::string bytes = Narrow(text, CP_ACP, WC_NO_BEST_FIT_CHARS, &lost);
    if (lost || WideFromAnsi(bytes) != text) {
        return std::nullopt;
    }
    return bytes;
}

std::string AnsiFromUtf8(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    // A system whose ANSI code page is UTF-8 carries every character, and takes no "?" for one.
    if (::GetACP() == CP_UTF8) {
        return utf8;
    }
    const int size = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);

    // One character at a time, a surrogate pair as one, so that a character the code page lacks
    // becomes exactly one "?" whatever the system would put for it.
    std::string bytes;
    for (std::size_t at = 0; at < wide.size();) {
        const bool pair =
            IS_HIGH_SURROGATE(wide[at]) && at + 1 < wide.size() && IS_LOW_SURROGATE(wide[at + 1]);
        const std::size_t units = pair ? 2 : 1;
        BOOL lost = FALSE;
        const std::string character =
            Narrow(wide.substr(at, units), CP_ACP, WC_NO_BEST_FIT_CHARS, &lost);
        bytes += lost || character.empty() ? "?" : character;
        at += units;
    }
    return bytes;
}

std::string Utf8FromWide(const std::wstring& text) {
    // UTF-8 carries every character, and the conversion takes no note of a lost one.
    return Narrow(text, CP_UTF8, 0, nullptr);
}

std::string ArgumentOutsideAnsi() {
    int count = 0;
    wchar_t** const arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (arguments == nullptr) {
        return {};
    }
    std::string outside;
    for (int i = 1; i < count && outside.empty(); ++i) {
        const std::wstring argument = arguments[i];
        if (!AnsiFromWide(argument)) {
            outside = Utf8FromWide(argument);
        }
    }
    ::LocalFree(arguments);
    return outside;
}

}  // namespace host
