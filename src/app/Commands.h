#pragma once

#include <string>
#include <vector>

namespace app {

// Exit statuses of the command-line program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Runs one command line (without the program name). `settingsDatabase` is where the settings
// store lives; it is opened only by commands that need it.
int RunCommand(const std::vector<std::string>& args, const std::string& settingsDatabase);

// Tells that `argument` (UTF-8) cannot be used, since the system's code page cannot carry it,
// and answers kExitUsage.
int RefuseArgument(const std::string& argument);

// The line by which restore all, export and import name a slot (0 to 19): its number in two
// digits, two blanks and `caption` as the terminal shows it.
std::string SlotLine(int slot, const std::string& caption);

}  // namespace app
