#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace id3 {

// Random access to the bytes of one file, so that the reader never touches a file system itself.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    // The length of the data in bytes.
    virtual std::uint64_t Length() = 0;

    // Reads up to `count` bytes at `offset` into `out` and answers how many were read (fewer only
    // at the end of the data). Throws std::system_error when the data cannot be read.
    virtual std::size_t ReadAt(std::uint64_t offset, char* out, std::size_t count) = 0;
};

}  // namespace id3
