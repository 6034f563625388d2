#include "pack/PackImport.h"

#include <memory>

#include "core/Catalogue.h"
#include "core/ImportJournal.h"
#include "pack/PackReader.h"

namespace pack {

namespace {

// Unpacks the slot's file into a temporary file beside its music file. The pack was verified
// whole through the same open file; its bytes are held to their count and CRC-32 again as they
// come; a second SHA-256 of each would cost as much again as the first.
std::unique_ptr<host::StagedFile> UnpackSlot(OpenedPack& pack, const PackSlot& slot,
                                             host::FileSystem& files,
                                             const std::string& musicFile) {
    std::unique_ptr<host::StagedFile> unpacked = files.StageNew(musicFile);
    std::uint64_t at = 0;
    UnpackVerified(pack, slot, [&](const std::string& piece) {
        unpacked->WriteAt(at, piece);
        at += piece.size();
    });
    return unpacked;
}

}  // namespace

ImportResult ImportPack(PackCodec& codec, core::Soundtrack& soundtrack, host::FileSystem& files,
                        const std::string& packPath, const ImportOptions& options) {
    ImportResult result;
    const auto step = [&](ImportStep reached) {
        if (options.AtStep) {
            options.AtStep(reached);
        }
    };
    OpenedPack pack;
    try {
        pack = OpenPack(codec, files, packPath);
        // Every file is checked whole, as a job of its own whose refusal the runner throws here,
        // before the game folder is touched, its lock included, so that a pack with one bad file
        // leaves no trace there.
        if (!soundtrack.RunJob([&](const host::JobControl& job) {
                VerifyPack(codec, pack);
                return !job.Cancel->Cancelled();
            })) {
            result.Cancelled = true;
            return result;
        }
    } catch (const PackRefused& refused) {
        result.Refusal = PackRefusal(packPath, refused.what());
        return result;
    }
    const std::vector<PackSlot>& slots = pack.Contents.Slots;
    const std::string& gameFolder = soundtrack.GameFolder();
    const auto refuseSlot = [&](const PackSlot& slot, const std::string& refusal) {
        result.Refusal =
            PackRefusal(packPath, "slot " + std::to_string(slot.Slot + 1) + ": " + refusal);
        return result;
    };

    const std::unique_ptr<host::FolderLock> lock = soundtrack.LockMusicFolder();
    for (const PackSlot& slot : slots) {
        const std::string musicFile = core::MusicFile(gameFolder, slot.Stem);
        const std::string backupFile = core::BackupFile(gameFolder, slot.Stem);
        files.RemoveStaleCopies(musicFile, "");
        files.RemoveStaleCopies(backupFile, "");
    }
    // The stock tracks' loudness, where matching needs it, is measured first, each measurement a
    // job of its own that a cancel stops with nothing staged.
    std::vector<std::optional<double>> targets;
    for (const PackSlot& slot : slots) {
        std::string refusal;
        targets.push_back(soundtrack.MatchTarget(slot.Slot, refusal));
        if (soundtrack.LastCancelled()) {
            result.Cancelled = true;
            return result;
        }
        if (!refusal.empty()) {
            return refuseSlot(slot, refusal);
        }
    }

    // The work that takes time runs as one job: each slot's unpacking and conversion or gain
    // shift, then the backups. A cancel before the backups leaves every slot as it was, and the
    // copies staged so far go with `copies`; the backups, once begun, are all made, so that no
    // slot is left with a backup of an import that stopped halfway through them.
    std::vector<std::unique_ptr<host::StagedFile>> copies;
    std::string refusal;
    const PackSlot* refused = nullptr;
    const bool ran = soundtrack.RunJob([&](const host::JobControl& job) {
        for (std::size_t index = 0; index < slots.size(); ++index) {
            if (job.Cancel->Cancelled()) {
                return false;
            }
            const PackSlot& slot = slots[index];
            // Each slot's own work reports its share of the whole.
            const double share = 1.0 / static_cast<double>(slots.size());
            const host::JobControl slotJob{
                .Progress =
                    [&job, share, index](double done) {
                        if (job.Progress) {
                            job.Progress(share * (static_cast<double>(index) + done));
                        }
                    },
                .Cancel = job.Cancel};
            std::unique_ptr<host::StagedFile> copy;
            try {
                copy = soundtrack.StageReplacement(
                    slot.Slot,
                    UnpackSlot(pack, slot, files, core::MusicFile(gameFolder, slot.Stem)),
                    slot.Entry, targets[index], slotJob, refusal);
            } catch (const PackRefused& failure) {
                refusal = failure.what();
            }
            if (!copy) {
                refused = &slot;
                return !refusal.empty();
            }
            copies.push_back(std::move(copy));
            result.Slots.push_back({.Index = slot.Slot, .Reports = soundtrack.LastReports()});
            slotJob.Progress(1.0);
        }
        step(ImportStep::Staged);
        if (job.Cancel->Cancelled()) {
            return false;
        }
        // The backups come before the journal, so that once it is written nothing but renames
        // is left to do.
        for (const PackSlot& slot : slots) {
            soundtrack.KeepBackupOf(slot.Slot);
        }
        step(ImportStep::BackedUp);
        return true;
    });
    if (!ran) {
        result.Slots.clear();
        result.Cancelled = true;
        return result;
    }
    if (refused != nullptr) {
        result.Slots.clear();
        return refuseSlot(*refused, refusal);
    }

    std::vector<core::JournalEntry> entries;
    for (std::size_t index = 0; index < slots.size(); ++index) {
        host::StagedFile& copy = *copies[index];
        entries.push_back({.Copy = core::FileNameOf(copy.Path()),
                           .Target = slots[index].Stem + ".mus",
                           .Length = copy.Length()});
        copy.Keep();
    }
    core::WriteJournal(files, gameFolder, entries);
    step(ImportStep::Journaled);
    core::FinishJournal(files, gameFolder, entries);
    result.Applied = true;
    return result;
}

}  // namespace pack
