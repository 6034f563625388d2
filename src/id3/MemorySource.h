#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "id3/ByteSource.h"

namespace id3 {

// A ByteSource over bytes held in memory, for tests and fuzzing.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string bytes) : m_bytes(std::move(bytes)) {}

    std::uint64_t Length() override { return m_bytes.size(); }
    std::size_t ReadAt(std::uint64_t offset, char* out, std::size_t count) override;

    // How many bytes ReadAt has delivered so far, so that tests can prove what was not read.
    std::uint64_t BytesRead() const { return m_bytesRead; }

private:
    std::string m_bytes;
    std::uint64_t m_bytesRead = 0;
};

}  // namespace id3
