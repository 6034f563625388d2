/*
 * Feeds bytes to Nettle's SHA-256 context as they come and turns the finished digest into 64
 * lower-case hex digits.
 */
#include "pack/Sha256.h"

namespace pack {

Sha256::Sha256() {
    sha256_init(&m_context);
}

void Sha256::Update(const char* bytes, std::size_t count) {
    sha256_update(&m_context, count, reinterpret_cast<const std::uint8_t*>(bytes));
}

std::string Sha256::HexDigest() {
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&m_context, sizeof digest, digest);
    constexpr const char* kDigits = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t byte : digest) {
        // High half first: 0xA7 gives digits 10 and 7, hence "a7".
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

}  // namespace pack
