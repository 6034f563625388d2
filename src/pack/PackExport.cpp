/*
 * Builds a pack from the slots whose rows are marked replaced. One pass over the slots hashes each
 * music file, hands it to the writer and collects its record; the manifest is added last, when the
 * records are complete. The folder lock is taken before the track list is loaded and held until
 * the function returns. With no replaced slot, a pack with an empty slot list is still written.
 */
#include "pack/PackExport.h"

#include <memory>

#include "core/Catalogue.h"

namespace pack {

namespace {

std::string HashOf(PackCodec& codec, host::ReadableFile& file) {
    const std::unique_ptr<Sha256> hash = codec.NewSha256();
    std::string piece(1 << 20, '\0');
    // Each turn moves on by the count actually read, so a short read skips nothing; a count of 0
    // ends the loop.
    for (std::uint64_t at = 0;;) {
        const std::size_t read = file.ReadAt(at, piece.data(), piece.size());
        if (read == 0) {
            break;
        }
        hash->Update(piece.data(), read);
        at += read;
    }
    return hash->HexDigest();
}

}  // namespace

std::vector<PackSlot> ExportPack(PackCodec& codec, core::Soundtrack& soundtrack,
                                 host::FileSystem& files, host::AudioConverter* converter,
                                 const std::string& packPath, const std::string& toolVersion) {
    const std::string& gameFolder = soundtrack.GameFolder();
    const std::unique_ptr<host::FolderLock> lock = soundtrack.LockMusicFolder();
    soundtrack.LoadTrackList();
    const std::unique_ptr<ArchiveWriter> writer = codec.NewArchive(files.StageNew(packPath));
    Manifest manifest;
    manifest.ToolVersion = toolVersion;
    for (int slot = 0; slot < core::kSlotCount; ++slot) {
        const core::TrackRow& row = soundtrack.Rows()[static_cast<std::size_t>(slot)];
        if (row.State != core::SlotState::Replaced) {
            continue;
        }
        const std::string musicFile = core::MusicFile(gameFolder, row.Stem);
        std::unique_ptr<host::ReadableFile> file = files.TryOpenRead(musicFile);
        if (!file) {
            continue;  // a slot without its music file has nothing to keep
        }
        PackSlot entry;
        entry.Slot = slot;
        entry.Stem = row.Stem;
        // The music file is MP3 data whatever its name says; the entry's name tells a player
        // who unpacks the pack by hand.
        entry.Entry = row.Stem + ".mp3";
        // The length and the hash must be taken before the file is moved into the writer below,
        // which leaves this pointer null.
        entry.Size = file->Length();
        entry.Sha256 = HashOf(codec, *file);
        entry.Name = row.Caption;
        if (converter != nullptr && converter->Available()) {
            std::string reason;
            // The reason is not passed on: a slot without a figure still goes into the pack, and
            // ManifestJson leaves its loudness out.
            entry.Loudness = converter->Measure(files.PathOnDisk(musicFile), reason, {}, nullptr);
        }
        writer->AddFile(entry.Entry, std::move(file));
        manifest.Slots.push_back(std::move(entry));
    }
    writer->AddBytes(kManifestName, ManifestJson(manifest));
    writer->Commit();
    return manifest.Slots;
}

}  // namespace pack
