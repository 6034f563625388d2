#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Catalogue.h"
#include "core/LoudnessMatch.h"
#include "core/TrackRow.h"
#include "host/AudioConverter.h"
#include "host/Dialogs.h"
#include "host/FileSystem.h"
#include "host/JobRunner.h"
#include "host/StockFigures.h"
#include "id3/ID3v1v2.h"
#include "id3/TagInfo.h"

namespace core {

inline constexpr const char* kUnknownName = "Unknown";
inline constexpr const char* kMissingFilesMessage =
    "Your soundtrack is missing some files.  You may run into problems.";
inline constexpr const char* kNoBackupMessage = "Original file not found.";
inline constexpr const char* kMatchingUnavailableMessage =
    "Loudness matching needs the audio converter, which is not installed. The file goes in as it "
    "is.";
inline constexpr const char* kMeasuringUnavailableReason =
    "loudness cannot be measured without the audio converter, which is not installed.";
inline constexpr const char* kNoStockTrackReason =
    "the slot holds a replacement and no backup of its stock track.";
inline constexpr const char* kOnlyMp3Reason =
    "it is no MP3 file, and other audio files cannot be converted without the audio converter, "
    "which is not installed.";

// The box that refuses a chosen file, naming it and the reason.
std::string RefusalMessage(const std::string& chosenFile, const std::string& reason);

// The form a replacement is converted to when the stock file gives none: the game's own tracks
// are 44.1 kHz stereo MP3 data.
inline constexpr host::StreamFormat kUsualStreamFormat{
    .SampleRate = 44100, .Channels = 2, .BitrateKbps = 128};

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

    // How text that the tag reader decodes from UTF-16 or UTF-8 becomes name bytes: the host's
    // NameBytesFromUtf8. Until it is set, such text stays UTF-8.
    void SetTagTextConversion(id3::NameBytesConversion toNameBytes) {
        m_reader.SetNameBytes(toNameBytes);
    }

    // Both tags of a file; an unreadable file leaves both records not found.
    void ReadID3Tags(const std::string& FileName, id3::TagInfo& V1, id3::TagInfo& V2);

    // Names the row of `slot` from its music file and gives it its state: stock when the name is
    // exactly the slot's stock title, else replaced.
    void LoadTrack(int slot);

    // Names every row and gives it its state, as start-up does.
    void LoadTrackList();

    // Names every row again without a word, for a change that someone else made: a slot whose
    // music file cannot be read just now (moved away, held by another program) keeps its row.
    void RefreshTrackList() noexcept;

    // The audio work beyond a byte copy: converting other formats and matching loudness, with the
    // stock figures kept in `figures`. Without a converter, or with one that is not available,
    // only MP3 files go in, byte for byte.
    void SetAudio(host::AudioConverter* converter, host::StockFigures* figures) {
        m_converter = converter;
        m_figures = figures;
    }
    // Whether replacements are brought to the loudness of the slot's stock track; off at first.
    void SetLoudnessMatching(bool on) { m_matchLoudness = on; }
    // Runs the long work of a change or restore: copies, conversions, measurements. Null, as at
    // first, runs it in place on the caller's thread.
    void SetJobRunner(host::JobRunner* jobs) { m_jobs = jobs; }

    // Puts a file chosen in the open-file dialog in the slot's place, as ChangeTrackTo does.
    bool ChangeTrack(std::int16_t SelectedIndex);

    // Puts `chosenFile` in the slot's place, keeping what the slot holds as its backup when it has
    // none under the folder's lock; an existing backup is never replaced. An MP3 file goes in byte
    // for byte unless loudness matching is on; another audio file is converted to the stock
    // track's form. Answers false when the choice is no readable file, and after telling the user
    // when it is no file the tool can use. Throws host::FileError when a file operation fails or
    // the lock cannot be had within the bound; the slot's music file is then as it was. A change
    // that the user cancels while its long work runs answers false, telling nothing, with the slot
    // and its backup as they were.
    bool ChangeTrackTo(std::int16_t SelectedIndex, const std::string& chosenFile);

    // Whether the last change or restore was cancelled by the user, and so changed nothing.
    bool LastCancelled() const { return m_lastCancelled; }

    // What loudness matching reached in the last replacement, if it ran.
    const std::optional<MatchedLoudness>& LastMatch() const { return m_lastMatch; }

    // What the last replacement's conversion decoded and wrote, if it was converted.
    const std::optional<host::ConvertedForm>& LastConversion() const { return m_lastConversion; }

    // The seconds that decode of the last replacement when it is MP3 data whose last frame is
    // cut, as a download cut short leaves it; none otherwise.
    std::optional<double> LastCutFrame() const { return m_lastCutFrame; }

    // Why the last replacement went in unmatched although matching was on: it is silent or too
    // short to measure. None when it was matched, or matching was off.
    const std::optional<std::string>& LastUnmatched() const { return m_lastUnmatched; }

    // The lines that tell what the last replacement did beyond the slot's new name, as a command
    // prints them after it: its conversion, a cut last frame, the loudness it reached or why it
    // went in unmatched.
    std::vector<std::string> LastReports() const;

    // The stock track's loudness of `slot`: the figure kept for its stock file, else measured from
    // the backup or, where there is none, the music file while it is the stock track, and kept.
    // None, with `reason` set, when it cannot be measured or its measuring was cancelled.
    std::optional<host::LoudnessFigure> StockFigure(int slot, std::string& reason);

    // Where StockFigure takes a slot's figure from: the figure kept already, or else the stock
    // file to measure, as the disk spells it, and its size to keep the figure by.
    struct StockSource {
        std::optional<host::LoudnessFigure> Kept;
        std::string Path;
        std::uint64_t Size = 0;
    };
    // StockFigure's first half, for a caller that measures several files at once: the source, or
    // none with `reason` set when the slot has no stock track or nothing here can measure it.
    // Throws host::FileError when the stock file's length cannot be read.
    std::optional<StockSource> FindStockSource(int slot, std::string& reason);
    // StockFigure's second half: keeps `figure`, measured from `source`, for the slot.
    void KeepStockFigure(int slot, const StockSource& source, const host::LoudnessFigure& figure);

    // Puts the backup back in the slot's place. Answers false, after telling the user, when the
    // folder's lock finds no backup. Throws host::FileError when a file operation fails or the
    // lock cannot be had within the bound. A restore cancelled while its copy is made answers
    // false, telling nothing, with the slot as it was.
    bool RestoreTrack(std::int16_t SelectedIndex);

    // What RestoreAll did: the slots whose backups went back, how many had none, and whether a
    // restore was cancelled, which ends it.
    struct RestoredSlots {
        std::vector<int> Restored;
        int WithoutBackup = 0;
        bool Cancelled = false;
    };
    // Puts back every slot's backup, as RestoreTrack does for one, under one hold of the folder's
    // lock; a slot without a backup is left as it is. Throws host::FileError as RestoreTrack does;
    // the slots restored before a failure or a cancel stay restored.
    RestoredSlots RestoreAll();

    // Finishes or undoes an import that was cut short (RecoverImport) when the music folder holds
    // its journal, under the folder's lock. Every start-up calls it first. Throws host::FileError.
    void RecoverInterruptedImport();

    // The folder's lock, for a caller that makes several changes as one, as an import does; an
    // import cut short is finished or undone first. Throws host::FileError.
    std::unique_ptr<host::FolderLock> LockMusicFolder();

    // Runs `job` through the job runner, in place when none is set; answers false, and
    // LastCancelled() true, when it was cancelled. What it throws is thrown here.
    bool RunJob(const host::Job& job);

    // For the holder of the folder's lock, before a replacement of `slot` is staged: the loudness
    // it is matched to, the stock track's, measured as a job of its own when it is not kept; none
    // when matching is off or cannot be done, or with `refusal` set when the stock track cannot
    // be measured, or with LastCancelled() true when the measurement was cancelled.
    std::optional<double> MatchTarget(int slot, std::string& refusal);

    // For the holder of the folder's lock, within a job: the replacement of `slot` from `chosen`,
    // a file staged beside the slot's music file, made whole by Change Track's rules (probe,
    // conversion, matching to `targetLufs` when given) in a staged copy there; the music file is
    // not touched. MP3 data that goes in as it is goes in as `chosen` itself, without a copy. No
    // tag is stamped: the file was a slot's music file already, named as it was, when a pack took
    // it. `shownName` stands for the file in a refusal. Answers nullptr with `refusal` set when
    // the file is no file the tool can use, and nullptr with `refusal` empty when `job` was
    // cancelled. LastMatch and the other reports tell of it. Throws host::FileError.
    std::unique_ptr<host::StagedFile> StageReplacement(
        int slot, std::unique_ptr<host::StagedFile> chosen, const std::string& shownName,
        std::optional<double> targetLufs, const host::JobControl& job, std::string& refusal);

    // For the holder of the folder's lock: keeps what `slot` holds as its backup when it has none,
    // as a replacement does, to its end whatever is cancelled meanwhile. Throws host::FileError.
    void KeepBackupOf(int slot);

private:
    TrackRow& RowAt(int index) { return m_rows.at(static_cast<std::size_t>(index)); }
    std::string NameSlotFile(int slot, const std::string& path);
    std::string NameOpenFile(int slot, host::ReadableFile& file);
    bool HoldsStockTrack(int slot, const std::string& musicFile);
    void ReachDecision();
    void ResetReports();
    bool RestoreUnderLock(int slot);
    void StampInto(host::StagedFile& copy, const std::string& chosenFile);
    bool KeepAsBackup(const std::string& musicFile, const std::string& backupFile,
                      const host::Cancellation& cancel);
    void MarkReplaced(TrackRow& row, const std::string& musicFile);
    std::optional<host::StreamFormat> Mp3FormatOf(const std::string& path);
    bool Converts() const { return m_converter != nullptr && m_converter->Available(); }
    bool StageAudioWork(host::StagedFile& copy, int slot, const std::string& chosenFile,
                        const std::string& shownName, bool isMp3, bool freeFormat,
                        std::optional<double> targetLufs, const host::JobControl& job,
                        std::string& refusal);

    host::FileSystem& m_files;
    host::Dialogs& m_dialogs;
    id3::ID3v1v2 m_reader;
    std::string m_gameFolder;
    std::array<TrackRow, kSlotCount> m_rows = DesignRows();
    std::chrono::milliseconds m_lockBound = kDefaultLockBound;
    std::function<void()> m_decisionHook;
    host::AudioConverter* m_converter = nullptr;
    host::StockFigures* m_figures = nullptr;
    host::JobRunner* m_jobs = nullptr;
    bool m_matchLoudness = false;
    std::optional<MatchedLoudness> m_lastMatch;
    std::optional<host::ConvertedForm> m_lastConversion;
    std::optional<double> m_lastCutFrame;
    std::optional<std::string> m_lastUnmatched;
    bool m_lastCancelled = false;
};

}  // namespace core
