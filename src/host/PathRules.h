#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// The rules of the paths that both file-system back ends take and make.

// True when `path` holds a NUL byte. The system reads a path only up to that byte, so such a
// text would make it act on another file.
bool HoldsNulByte(std::string_view path);

// Throws the FileError of a path that holds a NUL byte; any other path passes.
void RefuseNulByte(const std::string& path);

// The path of a temporary copy beside `target`: the target's path, then "." and a part that
// `process` and `call` make unique, then kStagingSuffix, as in `orbit.mus.4711-3.grvx3tmp`.
std::string StagingPath(const std::string& target, std::uint64_t process, std::uint64_t call);

// True when `name`, a name in a folder, is one that StagingPath gives beside a target named
// `targetName`, or is `targetName` followed by kStagingSuffix alone. Byte for byte: a caller on a
// system that ignores case folds both first.
bool IsStagingName(std::string_view name, std::string_view targetName);

}  // namespace host
