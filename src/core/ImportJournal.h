#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/FileSystem.h"

namespace core {

// The journal of an import in the music folder: a name no music file or staged copy has.
inline constexpr const char* kJournalName = "grvx3-import.journal";

// The journal's path in the game folder's music folder.
std::string JournalFile(const std::string& gameFolder);

// One staged copy that an import renames over a slot's music file, both by their names in the
// music folder, and the copy's length, by which a copy renamed in already is told from one lost.
struct JournalEntry {
    std::string Copy;
    std::string Target;
    std::uint64_t Length = 0;
};

// The journal's text: a header line, then one line per entry in the order of the renames.
std::string FormatJournal(const std::vector<JournalEntry>& entries);

// The entries of a journal's text; none when it is no journal or names anything but a staged
// copy beside a slot's music file, so that a journal put there by hand can move no other file.
std::optional<std::vector<JournalEntry>> ParseJournal(const std::string& text);

// Writes the journal, flushed, under its name, in one rename that fails when a journal is there.
// For the holder of the folder's lock. Throws host::FileError.
void WriteJournal(host::FileSystem& files, const std::string& gameFolder,
                  const std::vector<JournalEntry>& entries);

// Renames each entry's copy that is still there over its target, in order, then removes the
// journal. For the holder of the folder's lock. Throws host::FileError.
void FinishJournal(host::FileSystem& files, const std::string& gameFolder,
                   const std::vector<JournalEntry>& entries);

// What RecoverImport found.
enum class Recovery {
    None,           // no journal
    RolledForward,  // every copy was there or in place already, and all are in place now
    RolledBack,     // a copy was lost: the ones left are removed and no slot changed
};

// Finishes an import that a journal shows was cut short after its journal was written, or undoes
// it when any of its copies is lost, so that the slots hold all of the old soundtrack or all of
// the new one. For the holder of the folder's lock, before anything else is read or swept there.
// Throws host::FileError when a rename or removal fails; the journal then stays for the next run.
Recovery RecoverImport(host::FileSystem& files, const std::string& gameFolder);

}  // namespace core
