#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

// What every command of the command-line program shares: its name, its two output streams and
// the reading of its arguments.

inline constexpr const char* kProgram = "grvx3-soundtrack";

// Write `text` to standard output and to standard error, as host::WriteOutput writes.
void Out(const std::string& text);
void Err(const std::string& text);

// One command's arguments: positional ones in order, and the options it accepts.
struct Arguments {
    std::vector<std::string> positional;
    bool json = false;
    bool help = false;
    std::optional<std::string> gameFolder;
    std::optional<bool> loudness;  // --loudness on|off, over the stored choice
};

// The arguments after the command's name, with the options the command accepts; none, once the
// reason is told, when an option is unknown or lacks its value.
std::optional<Arguments> ParseArguments(const std::vector<std::string>& args, bool acceptsJson,
                                        bool acceptsGameFolder, bool acceptsLoudness);

// The switch that `text` names, "on" or "off"; none for any other text.
std::optional<bool> OnOff(const std::string& text);

// Tells what was wrong with a command's arguments; the usage printed after it tells the rest.
// Answers kExitUsage.
int UsageError(const std::string& reason);

// The slot index that `text` names as a number from 1 to 20; none, told as a usage error, when it
// names none.
std::optional<int> ParseSlot(const std::string& text);

}  // namespace app
