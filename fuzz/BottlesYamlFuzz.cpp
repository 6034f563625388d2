// The YAML reader over Bottles's bottle.yml (fuzz/LauncherYamlFuzz.h): the bottle's runner and
// name, keys of the top level beside nested ones of the same words.

#include <cstddef>
#include <cstdint>

#include "LauncherYamlFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::CheckYamlReader(data, size,
                          {"Runner", "Name", "Arch", "Parameters", "Environment_Variables",
                           "DLLOverrides", "Path", "Custom_Path", "Versioning", "dxvk"},
                          {{"", "Runner"}, {"", "Name"}, {"Parameters", "dxvk"}});
    return 0;
}
