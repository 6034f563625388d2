#pragma once

#include <string>

#include "host/AudioConverter.h"

namespace host {

// The converter's module exports one function, by this name, that hands over a converter the
// caller owns.
inline constexpr const char* kAudioModuleEntryPoint = "grvx3_make_audio_converter";

// How a name in the program's own bytes becomes the name FFmpeg's file protocol opens: UTF-8 on
// Windows, where the programs keep names in the ANSI code page; none (the name as it is) on Linux.
using MediaNameForm = std::string (*)(const std::string& name);

// The entry point's type: the converter it makes hands every name it gives FFmpeg through `form`.
using MakeAudioConverter = AudioConverter* (*)(MediaNameForm form);

}  // namespace host
