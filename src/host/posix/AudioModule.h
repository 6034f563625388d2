#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/AudioConverter.h"

namespace host {

// The converter's libraries (FFmpeg's, LAME, libebur128) are many and slow to load, so the
// programs do not link them: the converter lives in a module of its own, loaded on the first call
// that needs it, and a program that converts nothing starts as fast as before.

// The module's file name.
inline constexpr const char* kAudioModuleName = "grvx3-audio.so";

// Where the module `moduleName` is looked for, in order, for the program at `executable`: beside
// the program (a build folder), then in the installed library folder below the program's prefix.
std::vector<std::string> ModuleCandidates(const std::string& executable,
                                          const std::string& moduleName);
inline std::vector<std::string> AudioModuleCandidates(const std::string& executable) {
    return ModuleCandidates(executable, kAudioModuleName);
}

// Loads the first of `candidates` that exists and answers its entry point `entry`; nullptr, with
// `failure` set, when none exists or the one found cannot be loaded. The failure names the
// module's work, `what`, and the module as `noun`.
void* LoadModuleEntry(const std::vector<std::string>& candidates, const char* entry,
                      const std::string& what, const std::string& noun, std::string& failure);

// A converter that loads the first of `candidates` that exists when it is first needed.
// Available() answers whether one exists; when none does, or the one found cannot be loaded,
// every call is refused with a reason that names the module.
std::unique_ptr<AudioConverter> LoadAudioConverter(std::vector<std::string> candidates);

}  // namespace host
