#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/AudioConverter.h"

namespace host {

// The converter's module on Linux (host/ModuleAudioConverter.h), loaded with dlopen.

// The module's file name.
inline constexpr const char* kAudioModuleName = "grvx3-audio.so";

// Where the module is looked for, in order, for the program at `executable`: beside the program
// (a build folder), then in the installed library folder below the program's prefix.
std::vector<std::string> AudioModuleCandidates(const std::string& executable);

// A converter that loads the first of `candidates` that exists when it is first needed.
// Available() answers whether one exists; when none does, or the one found cannot be loaded,
// every call is refused with a reason that names the module.
std::unique_ptr<AudioConverter> LoadAudioConverter(std::vector<std::string> candidates);

}  // namespace host
