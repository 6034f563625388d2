#pragma once

#include <memory>
#include <string>

#include "pack/PackCodec.h"

namespace pack {

// How a program loads an entry point of one of the tool's modules: host::LoadNativeModuleEntry,
// which the pack library, below the back ends, is handed.
using ModuleEntryLoader = void* (*)(const std::string& module, const char* entry,
                                    std::string& failure);

// The codec of the pack module, loaded now through `load`; nullptr, with `failure` set, when the
// module is not there or cannot be loaded.
inline std::unique_ptr<PackCodec> LoadPackCodec(ModuleEntryLoader load, std::string& failure) {
    const auto make = reinterpret_cast<MakePackCodec>(load(kPackModule, kPackModuleEntry, failure));
    return make != nullptr ? std::unique_ptr<PackCodec>(make()) : nullptr;
}

}  // namespace pack
