#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/AudioConverter.h"

namespace host {

// The converter's libraries (FFmpeg's, LAME, libebur128) are many and slow to load, so the
// programs do not link them: the converter lives in a module of its own, loaded on the first call
// that needs it, and a program that converts nothing starts as fast as before. What differs
// between the platforms is how a module is found and loaded, which each back end hands in here.
struct AudioModuleLoader {
    // The module's file name, for the reason given when none is found.
    std::string ModuleName;
    // Where the module is looked for, in order; the first that exists is the one loaded.
    std::vector<std::string> Candidates;
    // Whether a readable file is at the path.
    std::function<bool(const std::string& path)> Exists;
    // Loads the module at the path and makes its converter; none, with `error` set to the
    // system's words, when the module cannot be loaded or has no entry point.
    std::function<AudioConverter*(const std::string& path, std::string& error)> Load;
};

// A converter that loads the first of the loader's candidates that exists when it is first
// needed. Available() answers whether one exists; when none does, or the one found cannot be
// loaded, every call is refused with a reason that names the module.
std::unique_ptr<AudioConverter> MakeModuleAudioConverter(AudioModuleLoader loader);

}  // namespace host
