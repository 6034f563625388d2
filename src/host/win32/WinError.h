#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace host {

// The system's own text for a Windows error code (GetLastError), without its closing line break;
// "Error N" when the system has no text for it.
std::string WindowsErrorText(std::uint32_t code);

// The category of Windows error codes, whose messages are the system's own texts.
const std::error_category& WindowsCategory();

}  // namespace host
