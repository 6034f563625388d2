#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/LoudnessFigure.h"

namespace pack {

// The name of the manifest inside a pack.
inline constexpr const char* kManifestName = "soundtrack.json";
// The manifest's format, which a reader must know to apply a pack.
inline constexpr int kFormatVersion = 1;

// The most a pack may hold unpacked: one music file, every file together, and its manifest.
// The game's longest stock track is under 10 MB; the caps leave room for long replacements
// while a pack crafted to fill the disk is refused before anything is unpacked.
inline constexpr std::uint64_t kMostEntryBytes = 256ull << 20;
inline constexpr std::uint64_t kMostPackBytes = 2ull << 30;
inline constexpr std::uint64_t kMostManifestBytes = 1ull << 20;

// One slot's music file in a pack.
struct PackSlot {
    int Slot = 0;            // 0 to 19, as the core counts; the manifest says 1 to 20
    std::string Stem;        // the slot's stem, which must be the catalogue's
    std::string Entry;       // the file's name inside the pack
    std::uint64_t Size = 0;  // its length in bytes
    std::string Sha256;      // its SHA-256, 64 lower-case hex digits
    std::string Name;        // the slot's display name when the pack was made, UTF-8
    std::optional<host::LoudnessFigure> Loudness;
};

struct Manifest {
    int FormatVersion = kFormatVersion;
    std::string ToolVersion;
    std::vector<PackSlot> Slots;
};

// The manifest as soundtrack.json holds it; a name that is no valid UTF-8 has its bad bytes
// replaced.
std::string ManifestJson(const Manifest& manifest);

// The manifest of `json`, checked: a known format version, each slot 1 to 20 once with its own
// stem, entry names that stay inside the pack, sizes under the caps and well-formed hashes. None,
// with `reason` set, for anything else.
std::optional<Manifest> ParseManifest(std::string_view json, std::string& reason);

// Why an entry name could reach outside the folder it is unpacked to (a "..", an absolute path,
// a drive letter, a backslash, an empty part); empty for a name that cannot.
std::string UnsafeEntryName(const std::string& name);

}  // namespace pack
