#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Catalogue.h"
#include "host/Dialogs.h"
#include "host/FileSystem.h"
#include "id3/ID3v1v2.h"
#include "id3/TagInfo.h"

namespace core {

// Whether a slot holds its stock track. Only a stock slot has its music file copied to the backup
// before it is replaced.
enum class SlotState { Stock, Replaced };

inline constexpr const char* kUnknownName = "Unknown";
inline constexpr const char* kMissingFilesMessage =
    "Your soundtrack is missing some files.  You may run into problems.";
inline constexpr const char* kNoBackupMessage = "Original file not found.";

// One row of the track list: the number label's stem, and the name label's caption and state.
// A row that start-up has not named yet counts as replaced, as any state but stock does.
struct TrackRow {
    std::string Stem;
    std::string Caption;
    SlotState State = SlotState::Replaced;
};

// The rows as the window is designed: each number label carries its slot's stem, each name label
// the caption "t1" .. "t20" until start-up names it.
std::array<TrackRow, kSlotCount> DesignRows();

// The ID3v1 record stamped into a replacement from which no name can be read: the base name in the
// artist field, cut to 30 bytes (on Linux before a UTF-8 character that would not fit whole) and
// padded with blanks, everything else zero.
std::string StampedTag(const std::string& baseName);

// The chosen file's name before its last "."; the whole name when it holds no ".".
std::string BaseNameOf(const std::string& path);

// The soundtrack of one game folder: naming, replace and restore over the 20 rows. Messages and
// the open-file dialog go through `dialogs`, every disk access through `files`.
class Soundtrack {
public:
    // How long ChangeTrack and RestoreTrack wait for an operation of another run on the same game
    // folder to end; a copy of a large track by another process may take a few seconds.
    static constexpr std::chrono::milliseconds kDefaultLockBound{10'000};

    Soundtrack(host::FileSystem& files, host::Dialogs& dialogs);

    // Sets how long the operations wait for the folder's lock; tests shorten it.
    void SetLockBound(std::chrono::milliseconds bound) { m_lockBound = bound; }

    // A test hook, so that a test can start a second run while the first has decided: called by
    // ChangeTrack and RestoreTrack once they hold the folder's lock and have read the slot's state,
    // before they act on it. The window never sets it.
    void SetDecisionHook(std::function<void()> hook) { m_decisionHook = std::move(hook); }

    const std::string& GameFolder() const { return m_gameFolder; }
    void SetGameFolder(std::string gameFolder) { m_gameFolder = std::move(gameFolder); }

    // The rows change only through the operations below.
    const std::array<TrackRow, kSlotCount>& Rows() const { return m_rows; }

    // True when the file can be opened for reading.
    bool FileExists(const std::string& path);

    // The display name of the slot whose music file `path` is: the stock title at the stock size,
    // else artist and title from the tags, else "Unknown"; empty text when there is none. Reports
    // its own failures and never throws.
    std::string GetTrackName(const std::string& path);

    // Both tags of a file; an unreadable file leaves both records not found.
    void ReadID3Tags(const std::string& FileName, id3::TagInfo& V1, id3::TagInfo& V2);

    // Names the row of `slot` from its music file and gives it its state: stock when the name is
    // exactly the slot's stock title, else replaced.
    void LoadTrack(int slot);

    // Names every row and gives it its state, as start-up does.
    void LoadTrackList();

    // Puts a file chosen in the open-file dialog in the slot's place, keeping the stock file as the
    // backup when the slot holds its stock track as found under the folder's lock. Answers false
    // when nothing was chosen or the choice is no readable file. Throws host::FileError when a file
    // operation fails or the lock cannot be had within the bound; the slot's music file is then as
    // it was.
    bool ChangeTrack(std::int16_t SelectedIndex);

    // Puts the backup back in the slot's place. Answers false, after telling the user, when the
    // folder's lock finds no backup. Throws host::FileError when a file operation fails or the
    // lock cannot be had within the bound.
    bool RestoreTrack(std::int16_t SelectedIndex);

private:
    TrackRow& RowAt(int index) { return m_rows.at(static_cast<std::size_t>(index)); }
    std::string NameSlotFile(int slot, const std::string& path);
    std::string NameOpenFile(int slot, host::ReadableFile& file);
    bool HoldsStockTrack(int slot, const std::string& musicFile);
    std::unique_ptr<host::FolderLock> LockMusicFolder();
    void ReachDecision();
    void StampInto(host::StagedFile& copy, const std::string& chosenFile);
    void MarkReplaced(TrackRow& row, const std::string& musicFile);

    host::FileSystem& m_files;
    host::Dialogs& m_dialogs;
    id3::ID3v1v2 m_reader;
    std::string m_gameFolder;
    std::array<TrackRow, kSlotCount> m_rows = DesignRows();
    std::chrono::milliseconds m_lockBound = kDefaultLockBound;
    std::function<void()> m_decisionHook;
};

}  // namespace core
