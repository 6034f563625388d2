#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Reading of the registry files that Wine keeps in a prefix (`system.reg`, `user.reg`): a text
// format of key sections, `[Software\\Maker\\Product] 1700000000`, each followed by its values,
// `"Name"="text"`, `@=...` for the default value, `"Name"=dword:00000001`, `"Name"=hex:01,02` and
// `"Name"=hex(2):43,00,...` for any other type. Text uses backslash escapes: `\\`, `\"`, `\n`
// and the like, octal `\ooo` and `\xNNNN` for one UTF-16 code unit. Nothing here writes a file.

// One value as a registry call reads it: its type and its data. Text types (1, 2 and 7) carry
// their text in UTF-8, without a terminating NUL; every other type carries its bytes as stored.
struct WineRegistryValue {
    std::uint32_t Type = 0;
    std::string Data;

    bool operator==(const WineRegistryValue&) const = default;
};

// The value `valueName` ("" for the default value) of the key `keyPath` (a path with single "\"
// between its names, relative to the file's root) in the registry file `text`. Key and value
// names are compared without regard to ASCII letter case. Nothing when the key or the value is
// missing, or when the value's data cannot be read.
std::optional<WineRegistryValue> FindWineRegistryValue(std::string_view text,
                                                       std::string_view keyPath,
                                                       std::string_view valueName);

// The same for several keys in one pass over the file: for each of `keyPaths`, its value or
// nothing.
std::vector<std::optional<WineRegistryValue>> FindWineRegistryValues(
    std::string_view text, const std::vector<std::string>& keyPaths, std::string_view valueName);

}  // namespace host
