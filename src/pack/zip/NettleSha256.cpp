/*
 * Implements the codec's Sha256 interface over a Nettle context held in the object, and hands it
 * out through a factory as a plain Sha256.
 */
#include <nettle/sha2.h>

#include "pack/zip/ZipPackCodec.h"

namespace pack {

namespace {

class NettleSha256 final : public Sha256 {
public:
    NettleSha256() { sha256_init(&m_context); }

    // The bytes may be split between calls anywhere; only their order counts.
    void Update(const char* bytes, std::size_t count) override {
        sha256_update(&m_context, count, reinterpret_cast<const std::uint8_t*>(bytes));
    }

    std::string HexDigest() override {
        std::uint8_t digest[SHA256_DIGEST_SIZE];
        sha256_digest(&m_context, sizeof digest, digest);
        constexpr const char* kDigits = "0123456789abcdef";
        std::string hex;
        for (const std::uint8_t byte : digest) {
            // 0x3F gives "3", then "f".
            hex += kDigits[byte >> 4];
            hex += kDigits[byte & 15];
        }
        return hex;
    }

private:
    sha256_ctx m_context{};
};

}  // namespace

std::unique_ptr<Sha256> MakeNettleSha256() {
    return std::make_unique<NettleSha256>();
}

}  // namespace pack
