#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/Soundtrack.h"
#include "host/FileSystem.h"
#include "pack/PackCodec.h"

namespace pack {

// The steps of an import after which a test may stop it, as a kill would.
enum class ImportStep { Staged, BackedUp, Journaled };

struct ImportOptions {
    // A test hook, called after each step; the programs never set it.
    std::function<void(ImportStep)> AtStep;
};

// What an import did.
struct ImportResult {
    bool Applied = false;
    bool Cancelled = false;
    std::string Refusal;  // why nothing was applied, naming the pack; empty otherwise
    struct Slot {
        int Index = 0;
        std::vector<std::string> Reports;  // what matching or conversion did, line by line
    };
    std::vector<Slot> Slots;
};

// Applies the pack at `packPath` to the soundtrack's game folder, all of it or nothing: every
// slot it lists gets its file by Change Track's rules (StageReplacement), backups as a change
// makes them, and every other slot is left as it is. The pack's check, each new file's staging
// and the backups run as one job of the soundtrack's runner (Soundtrack::RunJob), which tells its
// progress and may cancel it up to the backups: a cancelled import leaves every slot as it was,
// its staged copies removed. Then, on the caller's thread, a journal naming the copies is written,
// the copies are renamed in and the journal removed, so a run killed at any step leaves a journal
// that the next run finishes or undoes (core::RecoverImport). A pack that fails its checks is
// refused before anything is staged, the game folder unchanged. Throws host::FileError when a file
// operation fails; the slots are then all as they were, or all new once the journal is written.
ImportResult ImportPack(PackCodec& codec, core::Soundtrack& soundtrack, host::FileSystem& files,
                        const std::string& packPath, const ImportOptions& options = {});

}  // namespace pack
