#pragma once

#include <memory>
#include <string>

#include "host/AudioConverter.h"
#include "host/AudioModuleEntry.h"
#include "host/ModuleLoader.h"

namespace host {

// The converter's libraries (FFmpeg's, LAME, libebur128) are many and slow to load, so the
// programs do not link them: the converter lives in a module of its own (host/ModuleLoader.h),
// and a program that converts nothing starts as fast as before.

// A converter that loads the first of the loader's candidates that exists when it is first
// needed and makes its converter through the entry point kAudioModuleEntryPoint, which hands
// every name through `form`. Available() answers whether one exists; when none does, or the one
// found cannot be loaded, every call is refused with a reason that names the module.
std::unique_ptr<AudioConverter> MakeModuleAudioConverter(ModuleLoader loader, MediaNameForm form);

}  // namespace host
