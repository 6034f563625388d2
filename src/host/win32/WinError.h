#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace host {

// The system's own text for a Windows error code (GetLastError), without its closing line break;
// "Error N" when the system has no text for it.
std::string WindowsErrorText(std::uint32_t code);

// The same text with its first insert ("%1"), where it has one, filled with `insert`, as the
// system fills it in its own messages: "Bad EXE format for %1" names the file. Other inserts,
// which no caller of ours has values for, stay as the system wrote them.
std::string WindowsErrorText(std::uint32_t code, const std::string& insert);

// The category of Windows error codes, whose messages are the system's own texts.
const std::error_category& WindowsCategory();

}  // namespace host
