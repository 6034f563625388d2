/*
 * Turns a command's arguments into an Arguments value, and single texts into a switch setting or a
 * slot index. ParseArguments goes through the list once, from left to right, and hands the
 * loudness text to OnOff. ParseArguments and ParseSlot print the reason before they return
 * nothing, while OnOff returns nothing silently and leaves the message to its caller.
 */
#include "app/CommandLine.h"

#include <cstdio>

#include "app/Commands.h"
#include "core/Catalogue.h"
#include "host/NativeHost.h"

namespace app {

void Out(const std::string& text) {
    host::WriteOutput(stdout, text);
}
void Err(const std::string& text) {
    host::WriteOutput(stderr, text);
}

std::optional<bool> OnOff(const std::string& text) {
    if (text == "on") {
        return true;
    }
    if (text == "off") {
        return false;
    }
    return std::nullopt;
}

// An option whose accepts flag is false falls through to the unknown option error. A repeated
// option overwrites the earlier value, and parsing goes on after --help, so a later bad option
// still fails.
std::optional<Arguments> ParseArguments(const std::vector<std::string>& args, bool acceptsJson,
                                        bool acceptsGameFolder, bool acceptsLoudness) {
    Arguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
        } else if (acceptsLoudness && (arg == "--loudness" || arg.rfind("--loudness=", 0) == 0)) {
            const bool joined = arg != "--loudness";
            if (!joined && i + 1 >= args.size()) {
                Err(std::string(kProgram) + ": --loudness needs on or off\n");
                return std::nullopt;
            }
            // Stepping i past the value keeps it out of the positional arguments. "--loudness="
            // gives an empty value, which OnOff refuses.
            const std::string value =
                joined ? arg.substr(std::string("--loudness=").size()) : args[++i];
            parsed.loudness = OnOff(value);
            if (!parsed.loudness) {
                Err(std::string(kProgram) + ": --loudness takes on or off, not '" + value + "'\n");
                return std::nullopt;
            }
        } else if (arg == "--json" && acceptsJson) {
            parsed.json = true;
        } else if (arg == "--game-folder" && acceptsGameFolder && i + 1 < args.size()) {
            parsed.gameFolder = args[++i];
        } else if (arg.rfind("--game-folder=", 0) == 0 && acceptsGameFolder) {
            parsed.gameFolder = arg.substr(std::string("--game-folder=").size());
        } else if (arg == "--") {
            // What follows "--" is positional even with a leading dash.
            parsed.positional.insert(parsed.positional.end(), args.begin() + i + 1, args.end());
            break;
        } else if (arg == "--game-folder" && acceptsGameFolder) {
            // Reached only when --game-folder comes last, since the earlier branch takes it
            // whenever another argument follows.
            Err(std::string(kProgram) + ": --game-folder needs a folder\n");
            return std::nullopt;
        } else if (arg.size() > 1 && arg[0] == '-') {
            Err(std::string(kProgram) + ": unknown option " + arg + "\n");
            return std::nullopt;
        } else {
            parsed.positional.push_back(arg);
        }
    }
    return parsed;
}

int UsageError(const std::string& reason) {
    Err(std::string(kProgram) + ": " + reason + "\n");
    return kExitUsage;
}

// The slot index that `text` names as a number from 1 to 20; none, told as a usage error, when it
// names none.
std::optional<int> ParseSlot(const std::string& text) {
    // Checked before std::stoi, which would throw on text without digits or on a number too large
    // for int. "07" passes and gives index 6; "100" is refused for its length.
    const bool digits = !text.empty() && text.size() <= 2 &&
                        text.find_first_not_of("0123456789") == std::string::npos;
    const int slot = digits ? std::stoi(text) : 0;
    if (slot < 1 || slot > core::kSlotCount) {
        UsageError("slot must be a number from 1 to " + std::to_string(core::kSlotCount) +
                   ", not '" + text + "'");
        return std::nullopt;
    }
    return slot - 1;
}

}  // namespace app
