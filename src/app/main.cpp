// grvx3-soundtrack: the soundtrack editor's logic for terminals and scripts.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "host/GameLocation.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
#ifdef _WIN32
    // Windows keeps the settings in its own registry.
    return app::RunCommand(args, {});
#else
    return app::RunCommand(
        args, host::SettingsDatabasePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
#endif
}
