#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// A file opened for reading at byte positions.
class ReadableFile {
public:
    virtual ~ReadableFile() = default;
    virtual std::uint64_t Length() = 0;
    // Reads up to `count` bytes at `offset`; fewer only at the end of the file. Throws FileError.
    virtual std::size_t ReadAt(std::uint64_t offset, char* out, std::size_t count) = 0;
};

}  // namespace host
