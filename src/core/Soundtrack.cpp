#include "core/Soundtrack.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <system_error>
#include <utility>

#include "audio/Mp3Stream.h"
#include "core/ChangeReport.h"
#include "core/DisplayText.h"
#include "core/ImportJournal.h"

namespace core {

namespace {

// The rule by which a slot's name gives its state: stock when the name is exactly the slot's stock
// title, so a replacement whose tags give that title counts as stock too.
SlotState StateOfName(int slot, const std::string& name) {
    return name == TitleOf(slot) ? SlotState::Stock : SlotState::Replaced;
}

// Lets the tag reader read a file opened through the file-system layer.
class ReadableFileSource : public id3::ByteSource {
public:
    explicit ReadableFileSource(host::ReadableFile& file) : m_file(file) {}
    std::uint64_t Length() override { return m_file.Length(); }
    std::size_t ReadAt(std::uint64_t offset, char* out, std::size_t count) override {
        return m_file.ReadAt(offset, out, count);
    }

private:
    host::ReadableFile& m_file;
};

// Removes leading and trailing blanks (U+0020 only), then cuts at the first NUL, in that order,
// so blanks standing just before the first NUL stay.
std::string Clean(const std::string& field) {
    const std::size_t first = field.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    const std::size_t last = field.find_last_not_of(' ');
    std::string trimmed = field.substr(first, last - first + 1);
    const std::size_t nul = trimmed.find('\0');
    if (nul != std::string::npos) {
        trimmed.resize(nul);
    }
    return trimmed;
}

std::string ComposeName(const std::string& artist, const std::string& title) {
    if (artist.empty() && title.empty()) {
        return kUnknownName;
    }
    if (artist.empty()) {
        return title;
    }
    if (title.empty()) {
        return artist;
    }
    return artist + " - " + title;
}

// GRVX3_WINDOWS_PATHS comes from the build, 1 for the Windows programs and 0 for the Linux ones.
// Windows' open-file dialog takes "*.*" for every name, one without an extension too; on Linux
// that pattern would hide such names, and "*" matches them all.
constexpr const char* kAllFilesPattern = GRVX3_WINDOWS_PATHS ? "*.*" : "*";

// Pairs of description and pattern, each ended by NUL. MP3 files come first, so the dialog
// starts with them; the formats the converter takes come next when there are any, and every file
// last, for an MP3 file whose name has another extension. `convertible` holds the converter's
// patterns separated by blanks, which the filter separates by ";".
std::string OpenDialogFilter(std::string convertible) {
    std::replace(convertible.begin(), convertible.end(), ' ', ';');
    std::string filter = std::string("MP3 Files") + '\0' + "*.mp3" + '\0';
    if (!convertible.empty()) {
        filter += std::string("Other Audio Files") + '\0' + convertible + '\0';
    }
    return filter + "All files" + '\0' + kAllFilesPattern + '\0';
}

// GRVX3_UTF8_NAMES comes from the build: 1 where file names are UTF-8 (Linux), 0 where they are
// single bytes of the system code page (Windows), so that any byte is a whole character.
constexpr bool kUtf8Names = GRVX3_UTF8_NAMES;

// How many leading bytes of `baseName` the artist field takes: at most its width. A UTF-8 name is
// cut before a character that would not fit whole, since half a character would show as a wrong
// one; a name that is not valid UTF-8 up to the cut is cut at the width, as single bytes.
std::size_t ArtistLength(const std::string& baseName) {
    const std::size_t width = id3::TagInfo::kTextWidth;
    if (baseName.size() <= width || !kUtf8Names) {
        return std::min(baseName.size(), width);
    }
    std::size_t at = 0;
    while (at < width) {
        const std::size_t length = Utf8CharacterLength(baseName, at);
        if (length == 0) {
            return width;
        }
        if (at + length > width) {
            return at;
        }
        at += length;
    }
    return width;
}

}  // namespace

std::string StampedTag(const std::string& baseName) {
    std::string artist = baseName.substr(0, ArtistLength(baseName));
    artist.resize(id3::TagInfo::kTextWidth, ' ');
    std::string tag = "TAG";
    tag += std::string(30, '\0');  // title
    tag += artist;
    tag += std::string(30 + 4 + 30, '\0');  // album, year, comment
    tag += '\0';                            // genre byte
    return tag;
}

std::string BaseNameOf(const std::string& path) {
    const std::string fileName = FileNameOf(path);
    const std::size_t dot = fileName.rfind('.');
    // A name without any "." keeps its whole file name rather than failing the command.
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

std::string RefusalMessage(const std::string& chosenFile, const std::string& reason) {
    return "Cannot use \"" + chosenFile + "\": " + reason;
}

Soundtrack::Soundtrack(host::FileSystem& files, host::Dialogs& dialogs)
    : m_files(files), m_dialogs(dialogs) {}

bool Soundtrack::FileExists(const std::string& path) {
    return m_files.FileExists(path);
}

void Soundtrack::ReadID3Tags(const std::string& FileName, id3::TagInfo& V1, id3::TagInfo& V2) {
    std::unique_ptr<host::ReadableFile> file;
    try {
        file = m_files.OpenRead(FileName);
    } catch (const std::exception&) {
        return;  // An unreadable file has no tags.
    }
    ReadableFileSource source(*file);
    m_reader.ReadID3Tags(source, V1, V2);
}

std::string Soundtrack::GetTrackName(const std::string& path) {
    const std::optional<int> slot = SlotOfFileName(FileNameOf(path));
    if (!slot) {
        return {};
    }
    return NameSlotFile(*slot, path);
}

std::string Soundtrack::NameSlotFile(int slot, const std::string& path) {
    try {
        // Whether the file is there, its length and its tags all come from this one open file, so
        // a file renamed over the path meanwhile gives the old file's name or the new one's, never
        // one made of both.
        if (const std::unique_ptr<host::ReadableFile> file = m_files.TryOpenRead(path)) {
            return NameOpenFile(slot, *file);
        }
    } catch (const std::exception& failure) {
        m_dialogs.MsgBox(std::string("err_GetTrackName: \r\n\r\n") + failure.what() + "\r\n\r\n" +
                         path);
        return {};
    }
    m_dialogs.MsgBox(kMissingFilesMessage);
    return {};
}

std::string Soundtrack::NameOpenFile(int slot, host::ReadableFile& file) {
    // A file of the stock size is the stock track, whatever its tags say.
    if (file.Length() == StockSizeOf(slot)) {
        return TitleOf(slot);
    }
    id3::TagInfo v1;
    id3::TagInfo v2;
    ReadableFileSource source(file);
    m_reader.ReadID3Tags(source, v1, v2);
    // A recognised ID3v2 tag wins, even when its artist and title are empty.
    const id3::TagInfo* chosen = v2.Found ? &v2 : (v1.Found ? &v1 : nullptr);
    if (chosen == nullptr) {
        return kUnknownName;
    }
    return ComposeName(Clean(chosen->Artist), Clean(chosen->Title));
}

void Soundtrack::LoadTrack(int slot) {
    TrackRow& row = RowAt(slot);
    row.Caption = GetTrackName(MusicFile(m_gameFolder, StemOf(slot)));
    row.State = StateOfName(slot, row.Caption);
}

bool Soundtrack::HoldsStockTrack(int slot, const std::string& musicFile) {
    // Named as start-up names it, but without its messages: a slot without a readable music file
    // simply holds no stock track.
    const std::unique_ptr<host::ReadableFile> file = m_files.TryOpenRead(musicFile);
    return file && StateOfName(slot, NameOpenFile(slot, *file)) == SlotState::Stock;
}

std::unique_ptr<host::FolderLock> Soundtrack::LockMusicFolder() {
    // Every run of the tool, the window's and the command-line program's, takes this one lock
    // before it reads a slot's files and keeps it past its last rename, so two operations on the
    // game's music never interleave: each finds the slot as the one before it left it.
    std::unique_ptr<host::FolderLock> lock =
        m_files.LockFolder(MusicFolder(m_gameFolder), m_lockBound);
    // An import cut short comes first: its staged copies must be renamed in or removed before
    // anything reads the slots or sweeps the copies beside them as stale.
    RecoverImport(m_files, m_gameFolder);
    return lock;
}

void Soundtrack::RecoverInterruptedImport() {
    // The journal is looked for without the lock, so that a run finding none waits for no one;
    // one found is dealt with under the lock, which looks again.
    if (m_files.FileExists(JournalFile(m_gameFolder))) {
        LockMusicFolder();
    }
}

void Soundtrack::ResetReports() {
    m_lastMatch.reset();
    m_lastConversion.reset();
    m_lastCutFrame.reset();
    m_lastUnmatched.reset();
    m_lastCancelled = false;
}

void Soundtrack::ReachDecision() {
    if (m_decisionHook) {
        m_decisionHook();
    }
}

void Soundtrack::LoadTrackList() {
    // The 20 music files lie in one folder, which a game copied from a CD spells in upper case:
    // that folder is listed once for all of them.
    const std::unique_ptr<host::ListingScope> shared = m_files.ShareListings();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        LoadTrack(slot);
    }
}

void Soundtrack::RefreshTrackList() noexcept {
    // A failure here is told to nobody: whoever changed the folder sees their own, and the row is
    // named again at the next change.
    try {
        const std::unique_ptr<host::ListingScope> shared = m_files.ShareListings();
        for (int slot = 0; slot < kSlotCount; ++slot) {
            try {
                const std::unique_ptr<host::ReadableFile> file =
                    m_files.TryOpenRead(MusicFile(m_gameFolder, StemOf(slot)));
                if (file) {
                    std::string caption = NameOpenFile(slot, *file);
                    TrackRow& row = RowAt(slot);
                    row.State = StateOfName(slot, caption);
                    row.Caption = std::move(caption);
                }
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
    }
}

bool Soundtrack::ChangeTrack(std::int16_t SelectedIndex) {
    const std::string filter =
        OpenDialogFilter(Converts() ? m_converter->ConvertiblePatterns() : "");
    const std::string chosenFile =
        m_dialogs.ShowOpenDialog(1, "Select A File", "*.mp3", filter, "", "*.mp3");
    return ChangeTrackTo(SelectedIndex, chosenFile);
}

namespace {

std::optional<audio::Mp3Layout> Mp3LayoutOf(host::FileSystem& files, const std::string& path) {
    const std::unique_ptr<host::ReadableFile> file = files.TryOpenRead(path);
    if (!file) {
        return std::nullopt;
    }
    ReadableFileSource source(*file);
    return audio::ProbeMp3(source);
}

}  // namespace

std::optional<host::StreamFormat> Soundtrack::Mp3FormatOf(const std::string& path) {
    const std::optional<audio::Mp3Layout> layout = Mp3LayoutOf(m_files, path);
    if (!layout) {
        return std::nullopt;
    }
    return layout->Format;
}

bool Soundtrack::ChangeTrackTo(std::int16_t SelectedIndex, const std::string& chosenFile) {
    ResetReports();
    if (!FileExists(chosenFile)) {
        return false;
    }
    bool matching = m_matchLoudness;
    if (matching && !Converts()) {
        m_dialogs.MsgBox(kMatchingUnavailableMessage);
        matching = false;
    }
    TrackRow& row = RowAt(SelectedIndex);
    const std::string musicFile = MusicFile(m_gameFolder, row.Stem);
    const std::string backupFile = BackupFile(m_gameFolder, row.Stem);
    const std::optional<int> slot = SlotOfFileName(FileNameOf(musicFile));
    std::unique_ptr<host::FolderLock> lock = LockMusicFolder();
    // Names are found from listings read under the lock, which no other run of the tool changes
    // meanwhile; a listing is read again once its folder changes.
    const std::unique_ptr<host::ListingScope> shared = m_files.ShareListings();
    // A refusal lets the lock go before its box, which waits for the user, so that no other run
    // waits on it.
    auto refuse = [&](const std::string& message) {
        lock.reset();
        m_dialogs.MsgBox(message);
        return false;
    };
    // What the chosen file is, an MP3 file by its frames and never by its name, since the game
    // plays any MP3 data and nothing else, decides what becomes of its copy. Without a converter
    // it may refuse the file, so it is found before anything is copied; with one, every answer
    // takes the copy, and the walk over the frames, which reads the whole file, is made while the
    // copy is (in the job below).
    std::optional<audio::Mp3Layout> layout;
    const auto probe = [&] { layout = Mp3LayoutOf(m_files, chosenFile); };
    if (!Converts()) {
        probe();
        if (!layout) {
            return refuse(RefusalMessage(chosenFile, kOnlyMp3Reason));
        }
    }
    m_files.RemoveStaleCopies(musicFile, chosenFile);
    m_files.RemoveStaleCopies(backupFile, chosenFile);

    // The row's state was read before the lock was taken, and another run may have replaced or
    // restored the slot since; what decides is the slot as it is now. A slot without a backup
    // keeps what it holds as its backup, whatever its size or name; one with a backup keeps that
    // one. So the file the slot held before the tool first changed it, the stock track or a file
    // put there by a game patch or by hand, survives any number of later replacements, whoever
    // made them, even one that has the stock size and so reads as the stock track.
    const bool backedUp = FileExists(backupFile);
    ReachDecision();

    // A level-matched replacement, MP3 or converted, needs the stock track's loudness, measured
    // once and kept, before anything is written.
    std::optional<double> targetLufs;
    if (slot && matching) {
        std::string unmeasured;
        targetLufs = MatchTarget(*slot, unmeasured);
        if (m_lastCancelled) {
            return false;
        }
        if (!targetLufs) {
            return refuse(unmeasured);
        }
    }

    // The work that takes time runs as one job: the chosen file's copy, its conversion or gain
    // shift, then the backup. The replacement is made whole in its staged copy before the backup
    // is kept, so a file that cannot be decoded, or a cancel at any point up to the backup's
    // rename, leaves the slot, backup included, as it was, and the copy made goes with it.
    std::unique_ptr<host::StagedFile> copy;
    std::string refusal;
    bool audioWork = false;
    const bool ran = RunJob([&](const host::JobControl& job) {
        std::unique_ptr<host::StagedFile> staged =
            Converts() ? m_files.StageCopyAlongside(chosenFile, musicFile, probe)
                       : m_files.StageCopy(chosenFile, musicFile);
        const bool isMp3 = layout.has_value();
        audioWork = slot && (!isMp3 || matching);
        if (audioWork && !StageAudioWork(*staged, *slot, chosenFile, chosenFile, isMp3,
                                         isMp3 && layout->FreeFormat, targetLufs, job, refusal)) {
            return false;
        }
        if (!refusal.empty()) {
            return true;
        }
        if (job.Cancel->Cancelled() ||
            (!backedUp && !KeepAsBackup(musicFile, backupFile, *job.Cancel))) {
            return false;
        }
        copy = std::move(staged);
        return true;
    });
    if (!ran) {
        // What the work found out is of a change that did not happen: none of it is told.
        m_lastMatch.reset();
        m_lastConversion.reset();
        m_lastUnmatched.reset();
        return false;
    }
    if (!copy) {
        return refuse(refusal);
    }

    // The copy replaces the music file in one rename, so the slot is never without its file, and
    // choosing the slot's own music file loses nothing. A name that cannot be read from the copy
    // is stamped into it before the rename, so the music file is never seen without its tag.
    if (slot && NameSlotFile(*slot, copy->Path()) == kUnknownName) {
        try {
            StampInto(*copy, chosenFile);
        } catch (const std::exception&) {
            if (audioWork) {
                // The chosen file itself is no replacement here: the music file stays as it was.
                throw;
            }
            // A failed stamp may have left part of a tag in the copy, so a fresh copy goes in
            // instead: the slot gets its replacement whole, only without the tag, and the row
            // shows it before the failure is reported. Should that copy fail too, its own failure
            // is reported and the music file is as it was.
            copy.reset();
            m_files.StageCopy(chosenFile, musicFile)->Commit();
            MarkReplaced(row, musicFile);
            throw;
        }
    }
    copy->Commit();
    MarkReplaced(row, musicFile);
    // MP3 data whose last frame is cut goes in as it is, since the frames before it play; the
    // user is told how much of it does.
    if (layout && layout->CutFrame) {
        m_lastCutFrame = layout->WholeSeconds;
    }
    return true;
}

std::vector<std::string> Soundtrack::LastReports() const {
    std::vector<std::string> lines;
    if (m_lastConversion) {
        lines.push_back(ConversionReport(*m_lastConversion));
    }
    if (m_lastCutFrame) {
        lines.push_back(CutFrameReport(*m_lastCutFrame));
    }
    if (m_lastMatch) {
        lines.push_back(MatchReport(*m_lastMatch));
    }
    if (m_lastUnmatched) {
        lines.push_back(UnmatchedReport(*m_lastUnmatched));
    }
    return lines;
}

std::optional<double> Soundtrack::MatchTarget(int slot, std::string& refusal) {
    m_lastCancelled = false;
    if (!m_matchLoudness || !Converts()) {
        return std::nullopt;
    }
    std::string reason;
    const std::optional<host::LoudnessFigure> stockFigure = StockFigure(slot, reason);
    if (!stockFigure && !m_lastCancelled) {
        refusal = "The stock track of this slot cannot be measured: " + reason;
    }
    return stockFigure ? std::optional<double>(stockFigure->IntegratedLufs) : std::nullopt;
}

std::unique_ptr<host::StagedFile> Soundtrack::StageReplacement(
    int slot, std::unique_ptr<host::StagedFile> chosen, const std::string& shownName,
    std::optional<double> targetLufs, const host::JobControl& job, std::string& refusal) {
    ResetReports();
    const std::string chosenFile = chosen->Path();
    const std::optional<audio::Mp3Layout> layout = Mp3LayoutOf(m_files, chosenFile);
    const bool isMp3 = layout.has_value();
    if (!isMp3 && !Converts()) {
        refusal = RefusalMessage(shownName, kOnlyMp3Reason);
        return nullptr;
    }
    if (isMp3 && layout->CutFrame) {
        m_lastCutFrame = layout->WholeSeconds;
    }
    if (isMp3 && !targetLufs) {
        return chosen;
    }
    std::unique_ptr<host::StagedFile> copy =
        m_files.StageCopy(chosenFile, MusicFile(m_gameFolder, StemOf(slot)));
    if (!StageAudioWork(*copy, slot, chosenFile, shownName, isMp3, isMp3 && layout->FreeFormat,
                        targetLufs, job, refusal)) {
        return nullptr;
    }
    return refusal.empty() ? std::move(copy) : nullptr;
}

void Soundtrack::KeepBackupOf(int slot) {
    const std::string backupFile = BackupFile(m_gameFolder, StemOf(slot));
    if (!FileExists(backupFile)) {
        const host::Cancellation never;
        KeepAsBackup(MusicFile(m_gameFolder, StemOf(slot)), backupFile, never);
    }
}

bool Soundtrack::RunJob(const host::Job& job) {
    const host::Cancellation never;
    const bool ran = m_jobs != nullptr ? m_jobs->Run(job) : job({.Progress = {}, .Cancel = &never});
    if (!ran) {
        m_lastCancelled = true;
    }
    return ran;
}

bool Soundtrack::StageAudioWork(host::StagedFile& copy, int slot, const std::string& chosenFile,
                                const std::string& shownName, bool isMp3, bool freeFormat,
                                std::optional<double> targetLufs, const host::JobControl& job,
                                std::string& refusal) {
    host::AudioResult result;
    bool held = false;
    if (isMp3 && freeFormat) {
        // Free-format frames give no bit rate, so neither the meter's decoder nor the gain shift
        // can walk them, and decoding and encoding them again would lose what plays: the file goes
        // in as it is, unmatched, and the user is told why.
        m_lastUnmatched = host::kFreeFormatReason;
        return true;
    }
    // A cancel is looked at after each pass as well as within it, so one that comes as a pass
    // ends still stops the change.
    if (isMp3) {
        std::string reason;
        const std::optional<host::LoudnessFigure> measured =
            m_converter->Measure(chosenFile, reason, job.Progress, job.Cancel);
        if (job.Cancel->Cancelled()) {
            return false;
        }
        if (!measured && host::NoLoudnessToMatch(reason)) {
            // Silence, or a sound too short to measure, goes in as it is.
            m_lastUnmatched = reason;
            return true;
        }
        if (!measured) {
            refusal = RefusalMessage(shownName, reason);
            return true;
        }
        const int steps = GainSteps(*measured, *targetLufs);
        held = PeakHoldsBack(*measured, *targetLufs);
        if (steps == 0) {
            // Already as loud as it may be: the copy stays byte for byte the chosen file.
            m_lastMatch = MatchedLoudness{
                .StockLufs = *targetLufs, .Reached = *measured, .PeakLimited = held};
            return true;
        }
        result = m_converter->ShiftGain(chosenFile, *measured, copy.Path(), steps, job.Progress,
                                        job.Cancel);
    } else {
        // The stock file gives the form the game plays: the backup when the slot is replaced
        // already, else the music file, which is then the stock file itself.
        const std::string musicFile = MusicFile(m_gameFolder, StemOf(slot));
        const std::string backupFile = BackupFile(m_gameFolder, StemOf(slot));
        const std::optional<host::StreamFormat> stockFormat =
            Mp3FormatOf(FileExists(backupFile) ? backupFile : musicFile);
        host::ConvertRequest request;
        request.Source = chosenFile;
        request.Target = copy.Path();
        request.Format = stockFormat.value_or(kUsualStreamFormat);
        request.TargetLufs = targetLufs;
        request.Progress = job.Progress;
        request.Cancel = job.Cancel;
        result = m_converter->Convert(request);
        if (result.Ok) {
            m_lastConversion = result.Converted;
        }
        held = result.PeakLimited;
    }
    if (job.Cancel->Cancelled()) {
        return false;
    }
    if (!result.Ok) {
        refusal = RefusalMessage(shownName, result.Reason);
        return true;
    }
    if (targetLufs && !result.Unmatched.empty()) {
        m_lastUnmatched = result.Unmatched;
    } else if (targetLufs) {
        m_lastMatch = MatchedLoudness{
            .StockLufs = *targetLufs, .Reached = result.Reached, .PeakLimited = held};
    }
    return true;
}

std::optional<host::LoudnessFigure> Soundtrack::StockFigure(int slot, std::string& reason) {
    const std::optional<StockSource> source = FindStockSource(slot, reason);
    if (!source || source->Kept) {
        return source ? source->Kept : std::nullopt;
    }
    std::optional<host::LoudnessFigure> measured;
    const bool ran = RunJob([&](const host::JobControl& job) {
        measured = m_converter->Measure(source->Path, reason, job.Progress, job.Cancel);
        return !job.Cancel->Cancelled();
    });
    if (!ran) {
        reason = host::kCancelledReason;
        return std::nullopt;
    }
    if (measured) {
        KeepStockFigure(slot, *source, *measured);
    }
    return measured;
}

std::optional<Soundtrack::StockSource> Soundtrack::FindStockSource(int slot, std::string& reason) {
    const std::string musicFile = MusicFile(m_gameFolder, StemOf(slot));
    const std::string backupFile = BackupFile(m_gameFolder, StemOf(slot));
    // A replaced slot keeps its stock track in the backup; a slot without one measures its music
    // file only while that is the stock track, never a replacement in its place.
    std::string stockFile = backupFile;
    if (!FileExists(backupFile)) {
        if (!HoldsStockTrack(slot, musicFile)) {
            reason = kNoStockTrackReason;
            return std::nullopt;
        }
        stockFile = musicFile;
    }
    StockSource source;
    source.Size = m_files.FileLength(stockFile);
    if (m_figures != nullptr) {
        source.Kept = m_figures->Find(slot, source.Size);
        if (source.Kept) {
            return source;
        }
    }
    if (!Converts()) {
        reason = kMeasuringUnavailableReason;
        return std::nullopt;
    }
    // The converter opens the file itself, so it is given the name as the disk spells it.
    source.Path = m_files.PathOnDisk(stockFile);
    return source;
}

void Soundtrack::KeepStockFigure(int slot, const StockSource& source,
                                 const host::LoudnessFigure& figure) {
    if (m_figures != nullptr) {
        m_figures->Keep(slot, source.Size, figure);
    }
}

bool Soundtrack::KeepAsBackup(const std::string& musicFile, const std::string& backupFile,
                              const host::Cancellation& cancel) {
    std::unique_ptr<host::StagedFile> copy;
    try {
        copy = m_files.StageCopy(musicFile, backupFile);
    } catch (const host::FileError& failure) {
        // A slot without a music file has nothing to keep. Any other failure to read it, say of a
        // file the user may not read, stops the change, which would otherwise lose that file.
        if (failure.code() == std::errc::no_such_file_or_directory) {
            return true;
        }
        throw;
    }
    // A cancel that comes while the backup is copied still stops the change, before the backup
    // is in place: no backup is kept for a change that did not happen.
    if (cancel.Cancelled()) {
        return false;
    }
    // Whatever took the backup's name meanwhile, or holds it without being a file the tool can
    // read, is never replaced: the change fails instead and the slot keeps its file.
    copy->CommitNew();
    return true;
}

void Soundtrack::MarkReplaced(TrackRow& row, const std::string& musicFile) {
    row.Caption = GetTrackName(musicFile);
    row.State = SlotState::Replaced;
}

void Soundtrack::StampInto(host::StagedFile& copy, const std::string& chosenFile) {
    const std::string tag = StampedTag(BaseNameOf(chosenFile));
    const std::uint64_t length = copy.Length();
    std::uint64_t offset = length;
    if (length >= tag.size()) {
        // An ID3v1 tag already there is overwritten; otherwise the file grows by the tag.
        char marker[3] = {};
        const std::size_t read =
            m_files.OpenRead(copy.Path())->ReadAt(length - tag.size(), marker, sizeof marker);
        if (read == sizeof marker && std::string(marker, sizeof marker) == "TAG") {
            offset = length - tag.size();
        }
    }
    copy.WriteAt(offset, tag);
}

bool Soundtrack::RestoreTrack(std::int16_t SelectedIndex) {
    m_lastCancelled = false;
    TrackRow& row = RowAt(SelectedIndex);
    const std::string musicFile = MusicFile(m_gameFolder, row.Stem);
    const std::string backupFile = BackupFile(m_gameFolder, row.Stem);
    std::unique_ptr<host::FolderLock> lock = LockMusicFolder();
    const std::unique_ptr<host::ListingScope> shared = m_files.ShareListings();
    m_files.RemoveStaleCopies(musicFile, backupFile);
    m_files.RemoveStaleCopies(backupFile, backupFile);
    // Whether there is a backup is read under the lock: another run may have restored the slot
    // since its row was named.
    const bool backedUp = FileExists(backupFile);
    ReachDecision();
    if (!backedUp) {
        // Nothing is changed; the lock is let go before the box, which waits for the user, so that
        // no other run waits on it.
        lock.reset();
        m_dialogs.MsgBox(kNoBackupMessage);
        return false;
    }
    return RestoreUnderLock(SelectedIndex);
}

bool Soundtrack::RestoreUnderLock(int slot) {
    const std::string musicFile = MusicFile(m_gameFolder, StemOf(slot));
    const std::string backupFile = BackupFile(m_gameFolder, StemOf(slot));
    // Restoring needs the music file it replaces; a missing one fails as its deletion would.
    m_files.RequireFile(musicFile);
    // The copy is made as a job; a cancel before its rename leaves the slot as it was.
    std::unique_ptr<host::StagedFile> copy;
    if (!RunJob([&](const host::JobControl& job) {
            copy = m_files.StageCopy(backupFile, musicFile);
            if (job.Cancel->Cancelled()) {
                copy.reset();
                return false;
            }
            return true;
        })) {
        return false;
    }
    copy->Commit();
    m_files.RemoveFile(backupFile);

    TrackRow& row = RowAt(slot);
    row.Caption = GetTrackName(musicFile);
    row.State = SlotState::Stock;
    return true;
}

Soundtrack::RestoredSlots Soundtrack::RestoreAll() {
    RestoredSlots result;
    const std::unique_ptr<host::FolderLock> lock = LockMusicFolder();
    const std::unique_ptr<host::ListingScope> shared = m_files.ShareListings();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string musicFile = MusicFile(m_gameFolder, StemOf(slot));
        const std::string backupFile = BackupFile(m_gameFolder, StemOf(slot));
        m_files.RemoveStaleCopies(musicFile, backupFile);
        m_files.RemoveStaleCopies(backupFile, backupFile);
        if (!FileExists(backupFile)) {
            ++result.WithoutBackup;
            continue;
        }
        if (!RestoreUnderLock(slot)) {
            result.Cancelled = true;
            break;
        }
        result.Restored.push_back(slot);
    }
    return result;
}

}  // namespace core
