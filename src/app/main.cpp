// grvx3-soundtrack: the soundtrack editor's logic for terminals and scripts.
#include <string>
#include <vector>

#include "app/Commands.h"
#include "host/NativeHost.h"
#include "host/StopCleanup.h"

int main(int argc, char** argv) {
    // Ctrl-C or a stop sent to the program during a change or restore leaves no copy behind.
    host::RemoveStagedCopiesOnStop();
    if (const std::string argument = host::ArgumentNotHandedWhole(); !argument.empty()) {
        return app::RefuseArgument(argument);
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    return app::RunCommand(args, host::DefaultSettingsDatabase());
}
