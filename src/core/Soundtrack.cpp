#include "core/Soundtrack.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "core/DisplayText.h"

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
// starts with them; every file comes second, for an MP3 file whose name has another extension.
const std::string kOpenDialogFilter =
    std::string("MP3 Files") + '\0' + "*.mp3" + '\0' + "All files" + '\0' + kAllFilesPattern + '\0';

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

std::array<TrackRow, kSlotCount> DesignRows() {
    std::array<TrackRow, kSlotCount> rows;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        rows[static_cast<std::size_t>(slot)].Stem = StemOf(slot);
        rows[static_cast<std::size_t>(slot)].Caption = "t" + std::to_string(slot + 1);
    }
    return rows;
}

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
    return m_files.LockFolder(MusicFolder(m_gameFolder), m_lockBound);
}

void Soundtrack::ReachDecision() {
    if (m_decisionHook) {
        m_decisionHook();
    }
}

void Soundtrack::LoadTrackList() {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        LoadTrack(slot);
    }
}

bool Soundtrack::ChangeTrack(std::int16_t SelectedIndex) {
    const std::string chosenFile =
        m_dialogs.ShowOpenDialog(1, "Select A File", "*.mp3", kOpenDialogFilter, "", "*.mp3");
    if (!FileExists(chosenFile)) {
        return false;
    }
    TrackRow& row = RowAt(SelectedIndex);
    const std::string musicFile = MusicFile(m_gameFolder, row.Stem);
    const std::string backupFile = BackupFile(m_gameFolder, row.Stem);
    const std::optional<int> slot = SlotOfFileName(FileNameOf(musicFile));
    const std::unique_ptr<host::FolderLock> lock = LockMusicFolder();
    m_files.RemoveStaleCopies(musicFile, chosenFile);
    m_files.RemoveStaleCopies(backupFile, chosenFile);

    // The row's state was read before the lock was taken, and another run may have replaced or
    // restored the slot since; what decides is the slot as it is now. The backup is made only from
    // a stock slot, so it keeps the stock file through any number of later replacements, whoever
    // made them.
    const bool stock = slot && HoldsStockTrack(*slot, musicFile);
    ReachDecision();
    if (stock) {
        m_files.StageCopy(musicFile, backupFile)->Commit();
    }

    // The copy replaces the music file in one rename, so the slot is never without its file, and
    // choosing the slot's own music file loses nothing. A name that cannot be read from the copy
    // is stamped into it before the rename, so the music file is never seen without its tag.
    std::unique_ptr<host::StagedFile> copy = m_files.StageCopy(chosenFile, musicFile);
    if (slot && NameSlotFile(*slot, copy->Path()) == kUnknownName) {
        try {
            StampInto(*copy, chosenFile);
        } catch (const std::exception&) {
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
    TrackRow& row = RowAt(SelectedIndex);
    const std::string musicFile = MusicFile(m_gameFolder, row.Stem);
    const std::string backupFile = BackupFile(m_gameFolder, row.Stem);
    std::unique_ptr<host::FolderLock> lock = LockMusicFolder();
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
    // Restoring needs the music file it replaces; a missing one fails as its deletion would.
    m_files.RequireFile(musicFile);
    m_files.StageCopy(backupFile, musicFile)->Commit();
    m_files.RemoveFile(backupFile);

    row.Caption = GetTrackName(musicFile);
    row.State = SlotState::Stock;
    return true;
}

}  // namespace core
