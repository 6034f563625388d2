#include "core/ImportJournal.h"

#include <charconv>
#include <memory>
#include <system_error>

#include "core/Catalogue.h"
#include "host/StagedFile.h"

namespace core {

namespace {

constexpr const char* kHeader = "grvx3-soundtrack import journal 1\n";

// A journal names at most one copy per slot in a line of a few dozen bytes; anything longer is
// no journal of ours and is not read whole.
constexpr std::uint64_t kMostJournalBytes = 64 * 1024;

std::optional<std::string> ReadJournalText(host::FileSystem& files, const std::string& path) {
    const std::unique_ptr<host::ReadableFile> file = files.TryOpenRead(path);
    if (!file || file->Length() > kMostJournalBytes) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(file->Length()), '\0');
    text.resize(file->ReadAt(0, text.data(), text.size()));
    return text;
}

// A name with its ASCII letters in lower case: a game copied from a CD spells its music files in
// upper case, and the copies beside them take that spelling.
std::string Folded(std::string name) {
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

// True when `copy` is named as a staged copy beside `target` is, in any case.
bool NamesCopyOf(const std::string& copy, const std::string& target) {
    const std::string name = Folded(copy);
    const std::string prefix = Folded(target) + ".";
    const std::string suffix = host::kStagingSuffix;
    return name.size() > prefix.size() + suffix.size() &&
           name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
           name.find_first_of("/\\:") == std::string::npos;
}

enum class CopyState { Pending, InPlace, Lost };

CopyState StateOf(host::FileSystem& files, const std::string& musicFolder,
                  const JournalEntry& entry) {
    if (const auto copy = files.TryOpenRead(musicFolder + entry.Copy)) {
        return copy->Length() == entry.Length ? CopyState::Pending : CopyState::Lost;
    }
    // The importer renames the copies one by one, so a copy gone is one renamed in, which left
    // the target with its length; a target of another length means the copy was lost before.
    const auto target = files.TryOpenRead(musicFolder + entry.Target);
    return target && target->Length() == entry.Length ? CopyState::InPlace : CopyState::Lost;
}

}  // namespace

std::string JournalFile(const std::string& gameFolder) {
    return MusicFolder(gameFolder) + kJournalName;
}

std::string FormatJournal(const std::vector<JournalEntry>& entries) {
    std::string text = kHeader;
    for (const JournalEntry& entry : entries) {
        text += std::to_string(entry.Length) + '\t' + entry.Copy + '\t' + entry.Target + '\n';
    }
    return text;
}

std::optional<std::vector<JournalEntry>> ParseJournal(const std::string& text) {
    const std::string header = kHeader;
    if (text.compare(0, header.size(), header) != 0) {
        return std::nullopt;
    }
    std::vector<JournalEntry> entries;
    std::size_t at = header.size();
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::size_t tab1 = text.find('\t', at);
        const std::size_t tab2 = tab1 == std::string::npos ? tab1 : text.find('\t', tab1 + 1);
        if (end == std::string::npos || tab2 == std::string::npos || tab2 > end) {
            return std::nullopt;
        }
        JournalEntry entry;
        const auto [stop, failed] =
            std::from_chars(text.data() + at, text.data() + tab1, entry.Length);
        entry.Copy = text.substr(tab1 + 1, tab2 - tab1 - 1);
        entry.Target = text.substr(tab2 + 1, end - tab2 - 1);
        if (failed != std::errc() || stop != text.data() + tab1 || tab1 == at ||
            !SlotOfFileName(Folded(entry.Target)) || !NamesCopyOf(entry.Copy, entry.Target)) {
            return std::nullopt;
        }
        entries.push_back(std::move(entry));
        at = end + 1;
    }
    return entries;
}

void WriteJournal(host::FileSystem& files, const std::string& gameFolder,
                  const std::vector<JournalEntry>& entries) {
    const std::unique_ptr<host::StagedFile> journal = files.StageNew(JournalFile(gameFolder));
    journal->WriteAt(0, FormatJournal(entries));
    journal->CommitNew();
}

void FinishJournal(host::FileSystem& files, const std::string& gameFolder,
                   const std::vector<JournalEntry>& entries) {
    const std::string musicFolder = MusicFolder(gameFolder);
    for (const JournalEntry& entry : entries) {
        if (files.FileExists(musicFolder + entry.Copy)) {
            files.MoveOver(musicFolder + entry.Copy, musicFolder + entry.Target);
        }
    }
    // The renames are on disk before the journal goes, which would otherwise leave a crash of the
    // machine with neither.
    files.FlushFolder(musicFolder);
    files.RemoveFile(JournalFile(gameFolder));
}

Recovery RecoverImport(host::FileSystem& files, const std::string& gameFolder) {
    const std::string journalFile = JournalFile(gameFolder);
    if (!files.FileExists(journalFile)) {
        return Recovery::None;
    }
    const std::optional<std::string> text = ReadJournalText(files, journalFile);
    const std::optional<std::vector<JournalEntry>> entries =
        text ? ParseJournal(*text) : std::nullopt;
    const std::string musicFolder = MusicFolder(gameFolder);
    bool lost = !entries;
    if (entries) {
        for (const JournalEntry& entry : *entries) {
            lost = lost || StateOf(files, musicFolder, entry) == CopyState::Lost;
        }
    }
    if (!lost) {
        FinishJournal(files, gameFolder, *entries);
        return Recovery::RolledForward;
    }
    // Nothing is renamed: the copies still there go, and with the journal gone the slots hold
    // the old soundtrack. A journal that is no journal of ours names nothing to remove; copies it
    // may have meant are swept as stale by the next change of their slot.
    if (entries) {
        for (const JournalEntry& entry : *entries) {
            if (files.FileExists(musicFolder + entry.Copy)) {
                files.RemoveFile(musicFolder + entry.Copy);
            }
        }
    }
    files.RemoveFile(journalFile);
    return Recovery::RolledBack;
}

}  // namespace core
