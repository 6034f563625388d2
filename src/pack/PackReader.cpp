#include "pack/PackReader.h"

#include "pack/Sha256.h"

namespace pack {

std::string PackRefusal(const std::string& path, const std::string& reason) {
    return "Cannot apply the pack \"" + path + "\": " + reason + ".";
}

OpenedPack OpenPack(host::FileSystem& files, const std::string& path) {
    OpenedPack pack;
    pack.Zip = std::make_unique<PackZip>(files.OpenRead(path));
    std::uint64_t total = 0;
    for (const std::string& name : pack.Zip->EntryNames()) {
        if (const std::string unsafe = UnsafeEntryName(name); !unsafe.empty()) {
            throw PackRefused("its entry \"" + name + "\" " + unsafe);
        }
        total += pack.Zip->DeclaredSize(name).value_or(0);
        if (total > kMostPackBytes) {
            throw PackRefused("its files add up to more than 2 GB unpacked");
        }
    }
    std::string json;
    if (!pack.Zip->DeclaredSize(kManifestName)) {
        throw PackRefused(std::string("it holds no ") + kManifestName);
    }
    pack.Zip->Unpack(kManifestName, kMostManifestBytes,
                     [&](const char* bytes, std::size_t count) { json.append(bytes, count); });
    std::string reason;
    std::optional<Manifest> manifest = ParseManifest(json, reason);
    if (!manifest) {
        throw PackRefused(reason);
    }
    for (const PackSlot& slot : manifest->Slots) {
        const std::optional<std::uint64_t> size = pack.Zip->DeclaredSize(slot.Entry);
        if (!size) {
            throw PackRefused("it lacks the file \"" + slot.Entry + "\" of slot " +
                              std::to_string(slot.Slot + 1));
        }
        if (*size != slot.Size) {
            throw PackRefused("the file \"" + slot.Entry + "\" holds " + std::to_string(*size) +
                              " bytes, and its manifest says " + std::to_string(slot.Size));
        }
    }
    pack.Contents = std::move(*manifest);
    return pack;
}

void VerifyPack(OpenedPack& pack) {
    for (const PackSlot& slot : pack.Contents.Slots) {
        Sha256 hash;
        pack.Zip->Unpack(slot.Entry, kMostEntryBytes,
                         [&](const char* bytes, std::size_t count) { hash.Update(bytes, count); });
        if (hash.HexDigest() != slot.Sha256) {
            throw PackRefused("the file \"" + slot.Entry + "\" does not have the SHA-256 that " +
                              "its manifest gives");
        }
    }
}

}  // namespace pack
