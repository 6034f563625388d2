// The YAML reader over Lutris's game files (fuzz/LauncherYamlFuzz.h): a game's prefix and its wine
// build, below the sections `game` and `wine`, and a top-level value.

#include <cstddef>
#include <cstdint>

#include "LauncherYamlFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::CheckYamlReader(
        data, size,
        {"game", "wine", "prefix", "version", "system", "exe", "runner", "name", "script", "args"},
        {{"game", "prefix"}, {"wine", "version"}, {"", "name"}});
    return 0;
}
