/*
 * Opens a pack, checks it against its own manifest and unpacks its files. OpenPack compares names
 * and declared sizes and unpacks only the manifest; VerifyPack then unpacks each listed file to
 * hash it, and UnpackVerified unpacks one again for use. The three share the OpenedPack, so they
 * read through one open archive. Refusals travel as PackRefused, and PackRefusal words them for
 * the user.
 */
#include "pack/PackReader.h"

namespace pack {

namespace {

// Unpacks `name` into `sink`, refusing the pack for whatever stops it.
void Unpack(ArchiveReader& zip, const std::string& name, std::uint64_t most, const ByteSink& sink) {
    // The refusal may come after sink has taken some pieces, so what sink gathered counts only
    // when this returns.
    if (const std::string refusal = zip.Unpack(name, most, sink); !refusal.empty()) {
        throw PackRefused(refusal);
    }
}

}  // namespace

std::string PackRefusal(const std::string& path, const std::string& reason) {
    // A reason that ends a sentence of its own, as a refusal of Change Track does, gets no
    // second full stop.
    const bool ended = !reason.empty() && reason.back() == '.';
    return "Cannot apply the pack \"" + path + "\": " + reason + (ended ? "" : ".");
}

OpenedPack OpenPack(PackCodec& codec, host::FileSystem& files, const std::string& path) {
    OpenedPack pack;
    std::string reason;
    pack.Zip = codec.OpenArchive(files.OpenRead(path), reason);
    if (!pack.Zip) {
        throw PackRefused(reason);
    }
    std::uint64_t total = 0;
    // This covers entries that the manifest does not list as well, and runs before the manifest is
    // unpacked.
    for (const std::string& name : pack.Zip->EntryNames()) {
        if (const std::string unsafe = UnsafeEntryName(name); !unsafe.empty()) {
            throw PackRefused("its entry \"" + name + "\" " + unsafe);
        }
        total += pack.Zip->DeclaredSize(name).value_or(0);
        if (total > kMostPackBytes) {
            throw PackRefused("its files add up to more than 2 GB unpacked");
        }
    }
    if (!pack.Zip->DeclaredSize(kManifestName)) {
        throw PackRefused(std::string("it holds no ") + kManifestName);
    }
    std::string json;
    Unpack(*pack.Zip, kManifestName, kMostManifestBytes,
           [&](const std::string& piece) { json += piece; });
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
        // Unpacking holds the bytes to the length the archive declares, so this equality also ties
        // them to the manifest's size, which ParseManifest keeps within 256 MB.
        if (*size != slot.Size) {
            throw PackRefused("the file \"" + slot.Entry + "\" holds " + std::to_string(*size) +
                              " bytes, and its manifest says " + std::to_string(slot.Size));
        }
    }
    pack.Contents = std::move(*manifest);
    return pack;
}

void VerifyPack(PackCodec& codec, OpenedPack& pack) {
    for (const PackSlot& slot : pack.Contents.Slots) {
        // Each file needs a hash of its own, since HexDigest ends the use of one.
        const std::unique_ptr<Sha256> hash = codec.NewSha256();
        Unpack(*pack.Zip, slot.Entry, kMostEntryBytes,
               [&](const std::string& piece) { hash->Update(piece.data(), piece.size()); });
        if (hash->HexDigest() != slot.Sha256) {
            throw PackRefused("the file \"" + slot.Entry + "\" does not have the SHA-256 that " +
                              "its manifest gives");
        }
    }
}

void UnpackVerified(OpenedPack& pack, const PackSlot& slot, const ByteSink& sink) {
    // No hash is taken here, so VerifyPack must have passed on the same OpenedPack first.
    Unpack(*pack.Zip, slot.Entry, kMostEntryBytes, sink);
}

}  // namespace pack
