#pragma once

#include <nettle/sha2.h>

#include <cstddef>
#include <string>

namespace pack {

// The SHA-256 of bytes given piece by piece, by Nettle.
class Sha256 {
public:
    Sha256();
    void Update(const char* bytes, std::size_t count);
    // The digest in lower-case hex; the hash is not to be used afterwards.
    std::string HexDigest();

private:
    sha256_ctx m_context{};
};

}  // namespace pack
