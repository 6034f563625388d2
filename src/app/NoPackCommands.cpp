// The pack commands of a build without the zip library: they tell so and change nothing.
#include <string>

#include "app/Commands.h"
#include "app/Program.h"

namespace app {

namespace {

int Unavailable() {
    Err(std::string(kProgram) + ": this build cannot write or apply packs yet\n");
    return kExitFailed;
}

}  // namespace

int Program::Export(const Arguments&) {
    return Unavailable();
}

int Program::Import(const Arguments&) {
    return Unavailable();
}

}  // namespace app
