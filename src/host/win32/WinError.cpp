#include "host/win32/WinError.h"

#include <windows.h>

#include "host/FailureText.h"

namespace host {

std::string WindowsErrorText(std::uint32_t code) {
    char* text = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length != 0 && text != nullptr ? std::string(text, length) : "";
    ::LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    return message.empty() ? "Error " + std::to_string(code) : message;
}

std::string WindowsErrorText(std::uint32_t code, const std::string& insert) {
    // The text is asked for with its inserts left alone and the first is filled here: handing
    // the system an argument array of one would let a text with a "%2" read past it.
    const std::string text = WindowsErrorText(code);
    std::string filled;
    std::size_t start = 0;
    for (std::size_t mark; (mark = text.find("%1", start)) != std::string::npos;) {
        std::size_t end = mark + 2;
        // "%10" is the tenth insert, not the first followed by a "0".
        if (end < text.size() && text[end] >= '0' && text[end] <= '9') {
            filled.append(text, start, end - start);
            start = end;
            continue;
        }
        // An insert may carry a printf format between "!" marks ("%1!s!"); the value replaces
        // it all.
        if (end < text.size() && text[end] == '!') {
            const std::size_t close = text.find('!', end + 1);
            if (close != std::string::npos) {
                end = close + 1;
            }
        }
        filled.append(text, start, mark - start);
        filled += insert;
        start = end;
    }
    filled.append(text, start, std::string::npos);
    return filled;
}

namespace {

class Category : public std::error_category {
public:
    const char* name() const noexcept override { return "windows"; }
    std::string message(int code) const override {
        // The system's text for these speaks of a "process", which the user cannot tell from the
        // game, a preview or anything else, and names no cause they can act on.
        if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) {
            return kFileInUseReason;
        }
        return WindowsErrorText(static_cast<std::uint32_t>(code));
    }
    // The portable condition of the codes a file operation meets, so that a caller can tell a
    // missing file or a full disk the same way on every platform.
    std::error_condition default_error_condition(int code) const noexcept override {
        switch (code) {
            case ERROR_FILE_NOT_FOUND:
            case ERROR_PATH_NOT_FOUND:
                return std::errc::no_such_file_or_directory;
            case ERROR_ACCESS_DENIED:
                return std::errc::permission_denied;
            case ERROR_DISK_FULL:
            case ERROR_HANDLE_DISK_FULL:
                return std::errc::no_space_on_device;
            case ERROR_WRITE_PROTECT:
                return std::errc::read_only_file_system;
            case ERROR_SHARING_VIOLATION:
            case ERROR_LOCK_VIOLATION:
                return std::errc::device_or_resource_busy;
            case ERROR_FILE_EXISTS:
            case ERROR_ALREADY_EXISTS:
                return std::errc::file_exists;
            default:
                return std::error_condition(code, *this);
        }
    }
};

}  // namespace

const std::error_category& WindowsCategory() {
    static const Category category;
    return category;
}

}  // namespace host
