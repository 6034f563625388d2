#pragma once

#include <string>
#include <string_view>

namespace host {

// `text` without the blanks, tabs and carriage returns around it, as the text files the host reads
// (desktop entries, launchers' game files, a program's one-line answer) may have them.
inline std::string TrimBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(kBlanks);
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace host
