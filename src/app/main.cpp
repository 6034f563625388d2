// grvx3-soundtrack: the soundtrack editor's logic for terminals and scripts.
#include <string>
#include <vector>

#include "app/Commands.h"
#include "host/NativeHost.h"

int main(int argc, char** argv) {
    if (const std::string argument = host::ArgumentNotHandedWhole(); !argument.empty()) {
        return app::RefuseArgument(argument);
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    return app::RunCommand(args, host::DefaultSettingsDatabase());
}
