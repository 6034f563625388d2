#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/AudioConverter.h"

namespace host {

// The converter's module on Windows (host/ModuleAudioConverter.h): a DLL beside the programs,
// with the DLLs of FFmpeg, LAME and libebur128 beside it.

// The module's file name.
inline constexpr const char* kAudioModuleName = "grvx3-audio.dll";

// Where the module is looked for for the program at `executable`: beside the program, and only
// there, as the libraries it loads are looked for only beside it.
std::vector<std::string> AudioModuleCandidates(const std::string& executable);

// A converter that loads the first of `candidates` that exists when it is first needed, from that
// full path and with no search of the system's path; the names it hands FFmpeg are UTF-8.
// Available() answers whether one exists; when none does, or the one found cannot be loaded,
// every call is refused with a reason that names the module.
std::unique_ptr<AudioConverter> LoadAudioConverter(std::vector<std::string> candidates);

// `bytes` in the ANSI code page as UTF-8, the form in which FFmpeg's file protocol takes a name on
// Windows.
std::string Utf8FromAnsi(const std::string& bytes);

}  // namespace host
