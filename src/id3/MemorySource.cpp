#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "id3/MemorySource.h"

namespace id3 {

std::size_t MemorySource::ReadAt(std::uint64_t offset, char* out, std::size_t count) {
    // Reading at or past the end delivers nothing, as a file does; it is not an error.
    if (offset >= m_bytes.size()) {
        return 0;
    }
    const auto start = static_cast<std::size_t>(offset);
    const std::size_t delivered = std::min(count, m_bytes.size() - start);
    std::copy_n(m_bytes.data() + start, delivered, out);
    m_bytesRead += delivered;
    return delivered;
}

}  // namespace id3
