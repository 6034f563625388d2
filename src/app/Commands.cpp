/*
 * Turns one command line into a call of a Program method and an exit status. A table holds one
 * entry per command, and the same entry serves the lookup by name, the options allowed while
 * parsing, the check on the number of arguments and the usage texts. RunCommand answers requests
 * for help or the version itself; for a command it finds the entry, has the remaining words
 * parsed, checks their number and only then builds a Program and calls the entry's method. Usage
 * that was asked for goes to standard output with kExitOk, while usage after a mistake goes to
 * standard error with kExitUsage.
 */
#include "app/Commands.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Program.h"
#include "host/NativeHost.h"
#include "host/Quoted.h"

namespace app {

namespace {

// GRVX3_VERSION comes from the build: the project's version, as the Windows version resource
// carries it.
constexpr const char* kVersion = GRVX3_VERSION;

// One command of the program: how it is called, what it does, the arguments and options it
// accepts and the member of Program that runs it.
struct Command {
    // Compared whole and case-sensitively with the first word of the command line; it also opens
    // the reasons CountMismatch gives.
    const char* name;
    // Without the program's name, which both usage printers put in front of it.
    const char* synopsis;
    // Carries its own line breaks but no last one, since PrintCommandUsage adds that.
    const char* detail;
    const char* arguments;  // its positional arguments as the reasons name them, "" for none
    // A run method may index this many positional arguments without a check of its own, because
    // RunCommand has counted them by then. Lowering it for a command means looking at what its
    // method reads.
    std::size_t required;   // how many of them it needs
    // Must not be less than `required`, or no number of arguments would fit.
    std::size_t most;       // how many it takes
    bool acceptsJson;
    bool acceptsGameFolder;
    // A pointer to a member, so an entry can name its method before any Program exists; RunCommand
    // supplies the object.
    int (Program::*run)(const Arguments& args);
    // Comes last and has a default so that only the entries that take --loudness, change and
    // import, need to mention it.
    bool acceptsLoudness = false;
};

// In the order the usage lists them.
constexpr Command kCommands[] = {
    {.name = "catalogue",
     .synopsis = "catalogue [--json]",
     .detail = "Lists the 20 slots: number, stem, stock size and stock title.",
     .arguments = "",
     .required = 0,
     .most = 0,
     .acceptsJson = true,
     .acceptsGameFolder = false,
     .run = &Program::Catalogue},
    {.name = "change",
     .synopsis = "change SLOT FILE [--game-folder DIR] [--loudness on|off]",
     .detail = "Replaces slot SLOT (1-20) with the audio file FILE, keeping what the slot held as\n"
               "its backup when it has none yet, and prints the slot's new name. An MP3 file goes\n"
               "in byte for byte; another audio file is converted to the stock track's form where\n"
               "the build can.\n"
               "--loudness on brings the replacement to the stock track's loudness, off leaves it\n"
               "as it is; without it, the stored setting decides.",
     .arguments = "SLOT and FILE",
     .required = 2,
     .most = 2,
     .acceptsJson = false,
     .acceptsGameFolder = true,
     .run = &Program::Change,
     .acceptsLoudness = true},
    {.name = "export",
     .synopsis = "export PACK [--game-folder DIR]",
     .detail =
         "Writes the replaced slots into the pack PACK, a zip file (by convention .zip) holding\n"
         "each replaced slot's music file and soundtrack.json, which lists each slot's\n"
         "number, stem, size, SHA-256, name and loudness. Stock slots are left out. PACK is\n"
         "written whole beside its place and then renamed there.",
     .arguments = "PACK",
     .required = 1,
     .most = 1,
     .acceptsJson = false,
     .acceptsGameFolder = true,
     .run = &Program::Export},
    {.name = "game-folder",
     .synopsis = "game-folder [DIR] [--json]",
     .detail =
         "Prints the game folder kept in the settings store, else the one found in a Wine prefix\n"
         "or a Steam library, and on standard error where it came from (\"stored\", \"Steam\n"
         "library ..., app 4100\", \"Lutris game ...\", \"Wine prefix ...\") and every other\n"
         "install found; --json prints all of it as one object. With DIR, checks that the\n"
         "game's executable lies there and stores DIR.",
     .arguments = "DIR",
     .required = 0,
     .most = 1,
     .acceptsJson = true,
     .acceptsGameFolder = false,
     .run = &Program::GameFolder},
    {.name = "import",
     .synopsis = "import PACK [--game-folder DIR] [--loudness on|off]",
     .detail =
         "Applies the pack PACK, as export writes it: every slot it lists gets its file by the\n"
         "rules of change (conversion, loudness matching, backups), and every other slot is\n"
         "left as it is. All of it goes in or none: a pack that fails its checks (names\n"
         "outside the pack, slots outside 1-20 or twice, sizes past the caps, a wrong\n"
         "SHA-256, an unknown format) is refused with nothing changed, and an import that\n"
         "is killed is finished or undone by the next run of either program.\n"
         "--loudness as for change.",
     .arguments = "PACK",
     .required = 1,
     .most = 1,
     .acceptsJson = false,
     .acceptsGameFolder = true,
     .run = &Program::Import,
     .acceptsLoudness = true},
    {.name = "launch",
     .synopsis = "launch [--game-folder DIR]",
     .detail =
         "Starts the game as the editor's \"Launch the Game\" does: through the launcher that\n"
         "keeps the game folder (Steam, Lutris, Bottles), else with the wine of its prefix, in\n"
         "the game's folder; returns once it runs. Exits 1, saying why, when it cannot start.",
     .arguments = "",
     .required = 0,
     .most = 0,
     .acceptsJson = false,
     .acceptsGameFolder = true,
     .run = &Program::Launch},
    {.name = "list",
     .synopsis = "list [--game-folder DIR] [--json]",
     .detail =
         "Names the 20 slots of the game folder as the editor's start-up does: number, state\n"
         "(1 stock, 2 replaced) and name, under a header line. Exits 1 when a message was "
         "reported.",
     .arguments = "",
     .required = 0,
     .most = 0,
     .acceptsJson = true,
     .acceptsGameFolder = true,
     .run = &Program::List},
    {.name = "loudness",
     .synopsis = "loudness [SLOT] [--game-folder DIR] [--json]",
     .detail =
         "Measures each slot's music file, or slot SLOT's only: its integrated loudness (LUFS)\n"
         "and true peak (dBTP), beside the loudness of the slot's stock track.",
     .arguments = "SLOT",
     .required = 0,
     .most = 1,
     .acceptsJson = true,
     .acceptsGameFolder = true,
     .run = &Program::Loudness},
    {.name = "restore",
     .synopsis = "restore SLOT|all [--game-folder DIR]",
     .detail =
         "Puts the backup of slot SLOT (1-20) back in its place and prints the slot's name.\n"
         "With all, puts back every slot that has a backup, one line per slot restored and a\n"
         "total; a slot without a backup is left as it is.",
     .arguments = "SLOT",
     .required = 1,
     .most = 1,
     .acceptsJson = false,
     .acceptsGameFolder = true,
     .run = &Program::Restore},
    {.name = "settings",
     .synopsis = "settings loudness [on|off]",
     .detail = "Prints whether replacements are brought to their stock track's loudness; with on\n"
               "or off, stores that choice, which the editor and the change command follow. Off\n"
               "until stored.",
     .arguments = "a setting's name",
     .required = 1,
     .most = 2,
     .acceptsJson = false,
     .acceptsGameFolder = false,
     .run = &Program::Settings},
    {.name = "tags",
     .synopsis = "tags FILE [--json]",
     .detail = "Shows the ID3v1 and ID3v2 records read from FILE, field by field.",
     .arguments = "FILE",
     .required = 1,
     .most = 1,
     .acceptsJson = true,
     .acceptsGameFolder = false,
     .run = &Program::Tags},
};

// Answers a pointer into the constant table, which stays valid for the whole run and is not the
// caller's to free, or nullptr for an unknown name.
const Command* FindCommand(const std::string& name) {
    const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&](const Command& command) { return name == command.name; });
    // The end of the array points past its last entry and must not be read, so it is turned into
    // nullptr here.
    return found == std::end(kCommands) ? nullptr : found;
}

// Why the positional arguments do not fit `command`, by their number; empty when they fit.
std::string CountMismatch(const Command& command, const std::vector<std::string>& positional) {
    const std::string name = command.name;
    if (positional.size() < command.required) {
        // With `change 3`, one argument is fewer than the two required, and the reason reads
        // "change needs SLOT and FILE".
        return name + " needs " + command.arguments;
    }
    if (positional.size() > command.most) {
        // The argument at index `most` is the first one too many, and it exists because the size
        // is greater than `most`. With `export a.zip b.zip`, `most` is 1, so the reason is "export
        // takes PACK only, not 'b.zip'". Commands that take none have an empty `arguments` text,
        // hence their separate wording.
        return command.most == 0 ? name + " takes no arguments"
                                 : name + " takes " + command.arguments + " only, not '" +
                                       positional[command.most] + "'";
    }
    return {};
}

// `to` is standard output when the usage was asked for and standard error when it follows a
// mistake. The command lines come from the table in its order, so a new entry appears here without
// further change.
void PrintUsage(std::FILE* to) {
    std::string text = std::string("Usage: ") + kProgram + " COMMAND [ARGS]\n       " + kProgram +
                       " --version\n\nCommands:\n";
    for (const Command& command : kCommands) {
        text += std::string("  ") + kProgram + " " + command.synopsis + "\n";
    }
    text +=
        "\nWithout --game-folder, the game folder is the one kept in the settings store.\n"
        "Run '" +
        std::string(kProgram) + " COMMAND --help' for one command.\n";
    host::WriteOutput(to, text);
}

// Used both for a command's --help and after a mistake in its arguments, in which case the reason
// has been told before it.
void PrintCommandUsage(const Command& command, std::FILE* to) {
    const std::string text =
        std::string("Usage: ") + kProgram + " " + command.synopsis + "\n\n" + command.detail + "\n";
    host::WriteOutput(to, text);
}

}  // namespace

// Hands back UsageError's status, so a caller can return the result directly as the exit status.
int RefuseArgument(const std::string& argument) {
    return UsageError(host::Quoted(argument) +
                      " cannot be used: it holds characters that this system's code page cannot "
                      "carry. Rename the file, or copy it to a name without them.");
}

int RunCommand(const std::vector<std::string>& args, const std::string& settingsDatabase) {
    // Has to come first, since args[0] below needs at least one element.
    if (args.empty()) {
        UsageError("a command is needed");
        PrintUsage(stderr);
        return kExitUsage;
    }
    const std::string& name = args[0];
    // These words are tested before the table is searched, so a command given one of these names
    // could not be reached. Whatever follows them is ignored: `help change` prints the general
    // usage.
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(stdout);
        return kExitOk;
    }
    if (name == "--version" || name == "-V") {
        Out(std::string(kProgram) + " " + kVersion + "\n");
        return kExitOk;
    }
    const Command* command = FindCommand(name);
    if (command == nullptr) {
        Err(std::string(kProgram) + ": unknown command " + name + "\n");
        PrintUsage(stderr);
        return kExitUsage;
    }
    // Only the words after the command's name are passed on; begin() + 1 is valid because args is
    // not empty, and gives an empty list when the name stands alone.
    const std::optional<Arguments> parsed =
        ParseArguments(std::vector<std::string>(args.begin() + 1, args.end()), command->acceptsJson,
                       command->acceptsGameFolder, command->acceptsLoudness);
    // ParseArguments has already told the reason, so only the usage is added.
    if (!parsed) {
        PrintCommandUsage(*command, stderr);
        return kExitUsage;
    }
    // Must precede the count check: `change --help` has no positional arguments and would
    // otherwise be refused for lacking SLOT and FILE.
    if (parsed->help) {
        PrintCommandUsage(*command, stdout);
        return kExitOk;
    }
    if (const std::string mismatch = CountMismatch(*command, parsed->positional);
        !mismatch.empty()) {
        UsageError(mismatch);
        PrintCommandUsage(*command, stderr);
        return kExitUsage;
    }

    // Built only once the command line has passed the checks above, so help, the version and these
    // refusals never touch the settings store.
    Program program(settingsDatabase);
    const int status = (program.*command->run)(*parsed);
    // A method can still refuse the value of an argument whose number was right, as `settings
    // volume` does. It tells the reason itself, and the usage follows here as for the mistakes
    // found earlier.
    if (status == kExitUsage) {
        PrintCommandUsage(*command, stderr);
    }
    return status;
}

}  // namespace app
