#pragma once

#include <zip.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Catalogue.h"
#include "pack/Manifest.h"
#include "pack/zip/ZipPackCodec.h"

namespace packtest {

// One file of a pack built in a test.
struct Entry {
    std::string name;
    std::string bytes;
    bool deflate = false;
};

// The bytes of a zip archive of `entries`, made by libzip in memory.
inline std::string ZipOf(const std::vector<Entry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        throw std::runtime_error(zip_error_strerror(&error));
    }
    zip_source_keep(buffer);
    for (const Entry& entry : entries) {
        zip_source_t* source =
            zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
        if (index < 0) {
            throw std::runtime_error(zip_strerror(archive));
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 entry.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0) {
        throw std::runtime_error("cannot close the archive");
    }
    zip_stat_t stat;
    zip_source_stat(buffer, &stat);
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    zip_source_open(buffer);
    zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

inline std::string HashOf(const std::string& bytes) {
    const std::unique_ptr<pack::Sha256> hash = pack::MakeNettleSha256();
    hash->Update(bytes.data(), bytes.size());
    return hash->HexDigest();
}

// A manifest slot of `bytes` under the entry name `entry`, with the size and hash they have.
inline pack::PackSlot SlotOf(int slot, const std::string& entry, const std::string& bytes) {
    return {.Slot = slot,
            .Stem = core::StemOf(slot),
            .Entry = entry,
            .Size = bytes.size(),
            .Sha256 = HashOf(bytes),
            .Name = "Band - Song",
            .Loudness = std::nullopt};
}

inline std::uint32_t Read32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

inline void Write32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Makes the archive declare `size` as the unpacked size of the entry `name`, in its local header
// and in its central directory record alike, as a crafted archive would.
inline void DeclareSize(std::string& zip, const std::string& name, std::uint32_t size) {
    for (std::size_t at = 0; at + 46 <= zip.size(); ++at) {
        if (zip.compare(at, 4, "PK\x03\x04") == 0 && zip.compare(at + 30, name.size(), name) == 0 &&
            Read32(zip, at + 26) % 65536 == name.size()) {
            Write32(zip, at + 22, size);
        }
        if (zip.compare(at, 4, "PK\x01\x02") == 0 && zip.compare(at + 46, name.size(), name) == 0 &&
            Read32(zip, at + 28) % 65536 == name.size()) {
            Write32(zip, at + 24, size);
        }
    }
}

}  // namespace packtest
