#include "pack/PackImport.h"

#include <memory>

#include "core/Catalogue.h"
#include "core/ChangeReport.h"
#include "core/ImportJournal.h"
#include "core/LoudnessMatch.h"
#include "pack/PackReader.h"

namespace pack {

namespace {

// The lines a change prints after the slot's name, for one staged replacement.
std::vector<std::string> ReportsOf(const core::Soundtrack& soundtrack) {
    std::vector<std::string> lines;
    if (const auto& conversion = soundtrack.LastConversion()) {
        lines.push_back(core::ConversionReport(*conversion));
    }
    if (const std::optional<double> decodes = soundtrack.LastCutFrame()) {
        lines.push_back(core::CutFrameReport(*decodes));
    }
    if (const auto& match = soundtrack.LastMatch()) {
        lines.push_back(core::MatchReport(*match));
    }
    if (const auto& unmatched = soundtrack.LastUnmatched()) {
        lines.push_back(core::UnmatchedReport(*unmatched));
    }
    return lines;
}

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
    const auto progress = [&](double done) {
        if (options.Progress) {
            options.Progress(done);
        }
    };
    const auto cancelled = [&] {
        result.Cancelled = options.Cancelled && options.Cancelled();
        return result.Cancelled;
    };
    const auto step = [&](ImportStep reached) {
        if (options.AtStep) {
            options.AtStep(reached);
        }
    };
    OpenedPack pack;
    try {
        pack = OpenPack(codec, files, packPath);
        // Every file is checked whole before anything is staged, so a pack with one bad file
        // leaves no trace in the game folder.
        VerifyPack(codec, pack);
    } catch (const PackRefused& refused) {
        result.Refusal = PackRefusal(packPath, refused.what());
        return result;
    }
    const std::vector<PackSlot>& slots = pack.Contents.Slots;
    const std::string& gameFolder = soundtrack.GameFolder();

    const std::unique_ptr<host::FolderLock> lock = soundtrack.LockMusicFolder();
    for (const PackSlot& slot : slots) {
        const std::string musicFile = core::MusicFile(gameFolder, slot.Stem);
        const std::string backupFile = core::BackupFile(gameFolder, slot.Stem);
        files.RemoveStaleCopies(musicFile, "");
        files.RemoveStaleCopies(backupFile, "");
    }
    std::vector<std::unique_ptr<host::StagedFile>> copies;
    for (std::size_t index = 0; index < slots.size(); ++index) {
        if (cancelled()) {
            return result;
        }
        const PackSlot& slot = slots[index];
        std::string refusal;
        std::unique_ptr<host::StagedFile> copy;
        try {
            copy = soundtrack.StageReplacement(
                slot.Slot, UnpackSlot(pack, slot, files, core::MusicFile(gameFolder, slot.Stem)),
                slot.Entry, refusal);
        } catch (const PackRefused& refused) {
            refusal = refused.what();
        }
        if (!copy) {
            result.Refusal =
                PackRefusal(packPath, "slot " + std::to_string(slot.Slot + 1) + ": " + refusal);
            return result;
        }
        copies.push_back(std::move(copy));
        result.Slots.push_back({.Index = slot.Slot, .Reports = ReportsOf(soundtrack)});
        progress(0.9 * static_cast<double>(index + 1) / static_cast<double>(slots.size()));
    }
    step(ImportStep::Staged);
    if (cancelled()) {
        return result;
    }

    // The backups come before the journal, so that once it is written nothing but renames is
    // left to do.
    for (const PackSlot& slot : slots) {
        soundtrack.KeepBackupOf(slot.Slot);
    }
    step(ImportStep::BackedUp);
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
    progress(1.0);
    result.Applied = true;
    return result;
}

}  // namespace pack
