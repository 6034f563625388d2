/*
 * Turns Windows error codes into readable text and offers the same lookup as a
 * std::error_category, a single static object because error codes compare their categories by
 * address.
 */
#include "host/WinError.h"

#include <windows.h>

namespace host {

std::string WindowsErrorText(std::uint32_t code) {
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence
    // the cast; it is copied before LocalFree releases it.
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

namespace {

class Category : public std::error_category {
public:
    const char* name() const noexcept override { return "windows"; }
    std::string message(int code) const override {
        return WindowsErrorText(static_cast<std::uint32_t>(code));
    }
};

}  // namespace

const std::error_category& WindowsCategory() {
    static const Category category;
    return category;
}

}  // namespace host
