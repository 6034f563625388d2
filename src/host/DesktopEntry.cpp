#include "host/DesktopEntry.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/TrimBlanks.h"

namespace host {

namespace {

// A value of the format's string types with its escapes undone; any other backslash stays.
std::string Unescaped(const std::string& value) {
    std::string result;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            result += value[i];
            continue;
        }
        switch (value[i + 1]) {
            case 's':
                result += ' ';
                break;
            case 'n':
                result += '\n';
                break;
            case 't':
                result += '\t';
                break;
            case 'r':
                result += '\r';
                break;
            case '\\':
                result += '\\';
                break;
            default:
                // Both characters stay, so an escaped quote or dollar sign still has its backslash
                // when SplitExec reads it.
                result.append(value, i, 2);
                break;
        }
        ++i;
    }
    return result;
}

// A run of a word of an Exec line: text, its quoting undone, or one field code.
struct ExecPiece {
    std::string text;
    // The byte after "%"; none for text. Any byte may follow a "%", a NUL too, so no byte value
    // can stand for text.
    std::optional<char> code;
};

// A word of an Exec line and whether any part of it stood between quotes: a quoted word stays an
// argument, empty or not.
struct ExecWord {
    std::vector<ExecPiece> pieces;
    bool quoted = false;

    void Add(char c) {
        if (pieces.empty() || pieces.back().code) {
            pieces.emplace_back();
        }
        pieces.back().text += c;
    }
    bool HasCode() const {
        return std::any_of(pieces.begin(), pieces.end(),
                           [](const ExecPiece& piece) { return piece.code.has_value(); });
    }
};

// The words of an Exec line, split at blanks outside double quotes; none when a quote is left
// open or a "%" ends the line. "%%" is a "%" of the text wherever it stands.
std::optional<std::vector<ExecWord>> SplitExec(const std::string& exec) {
    std::vector<ExecWord> words;
    std::size_t p = 0;
    for (;;) {
        while (p < exec.size() && (exec[p] == ' ' || exec[p] == '\t')) {
            ++p;
        }
        if (p == exec.size()) {
            return words;
        }
        ExecWord word;
        bool inQuotes = false;
        while (p < exec.size() && (inQuotes || (exec[p] != ' ' && exec[p] != '\t'))) {
            const char c = exec[p];
            if (c == '"') {
                inQuotes = !inQuotes;
                word.quoted = true;
                ++p;
            } else if (inQuotes && c == '\\' && p + 1 < exec.size() &&
                       std::string_view("\"`$\\").find(exec[p + 1]) != std::string_view::npos) {
                word.Add(exec[p + 1]);
                p += 2;
            } else if (c == '%') {
                if (p + 1 == exec.size()) {
                    return std::nullopt;
                }
                if (exec[p + 1] == '%') {
                    word.Add('%');
                } else {
                    word.pieces.push_back({.text = {}, .code = exec[p + 1]});
                }
                p += 2;
            } else {
                word.Add(c);
                ++p;
            }
        }
        if (inQuotes) {
            return std::nullopt;
        }
        words.push_back(std::move(word));
    }
}

}  // namespace

DesktopEntry ParseDesktopEntry(const std::string& text) {
    DesktopEntry entry;
    bool inMainGroup = false;
    std::size_t start = 0;
    // A last line without a newline sets end to the size, so start becomes size + 1 and the loop
    // stops; start equal to the size just reads one empty line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = TrimBlanks(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            // Another group's header switches reading off, so an Exec or Name there cannot
            // overwrite the main one.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inMainGroup || equals == std::string::npos) {
            continue;
        }
        const std::string key = TrimBlanks(line.substr(0, equals));
        // Trimming comes before unescaping, so a blank written as \s at either end of the value
        // survives. Only the first equals sign splits, so the value may hold more.
        const std::string value = Unescaped(TrimBlanks(line.substr(equals + 1)));
        // Keys must match exactly, so a translated Name[de] is passed over; when a key is
        // repeated, the last value wins.
        if (key == "Exec") {
            entry.Exec = value;
        } else if (key == "Name") {
            entry.Name = value;
        } else if (key == "Icon") {
            entry.Icon = value;
        } else if (key == "Hidden") {
            entry.Hidden = value == "true";
        }
    }
    return entry;
}

std::optional<std::vector<std::string>> ExecArguments(const DesktopEntry& entry,
                                                      const std::string& entryPath,
                                                      const std::string& file) {
    const std::optional<std::vector<ExecWord>> words = SplitExec(entry.Exec);
    if (!words || words->empty()) {
        return std::nullopt;
    }
    std::vector<std::string> arguments;
    int fileCodes = 0;
    for (std::size_t w = 0; w < words->size(); ++w) {
        const ExecWord& word = (*words)[w];
        const bool isProgram = w == 0;
        if (!word.HasCode()) {
            if (isProgram && word.pieces.empty()) {
                return std::nullopt;
            }
            arguments.push_back(word.pieces.empty() ? std::string() : word.pieces.front().text);
            continue;
        }
        // What a code inside quotes comes to is left open by the format, and a reading that puts
        // the file there hands a program such as a shell the file's name as text of its own, in
        // which a ";" or a "$(" of a folder's name would run a command. Such an entry, and one
        // that would run the file or an entry's field, starts nothing.
        if (isProgram || word.quoted) {
            return std::nullopt;
        }
        const bool alone = word.pieces.size() == 1;
        if (alone && word.pieces.front().code == 'i') {
            if (!entry.Icon.empty()) {
                arguments.insert(arguments.end(), {"--icon", entry.Icon});
            }
            continue;
        }
        // A word of codes only that come to nothing is dropped whole.
        std::string expanded;
        bool kept = false;
        for (const ExecPiece& piece : word.pieces) {
            if (!piece.code) {
                expanded += piece.text;
                kept = true;
                continue;
            }
            switch (*piece.code) {
                case 'F':
                case 'U':
                    // Lists of files, which stand only as words of their own.
                    if (!alone) {
                        return std::nullopt;
                    }
                    [[fallthrough]];
                case 'f':
                case 'u':
                    expanded += file;
                    kept = true;
                    ++fileCodes;
                    break;
                case 'c':
                    expanded += entry.Name;
                    break;
                case 'k':
                    expanded += entryPath;
                    break;
                case 'd':
                case 'D':
                case 'n':
                case 'N':
                case 'v':
                case 'm':
                    break;
                default:  // "%i" within a word, which stands for two words, or a code unknown
                    return std::nullopt;
            }
        }
        if (kept || !expanded.empty()) {
            arguments.push_back(std::move(expanded));
        }
    }
    // The format allows one file code at most; the file goes to the program once.
    if (fileCodes > 1) {
        return std::nullopt;
    }
    if (fileCodes == 0) {
        arguments.push_back(file);
    }
    return arguments;
}

std::vector<std::string> DesktopFileCandidates(const std::string& desktopId) {
    constexpr std::string_view kSuffix = ".desktop";
    if (desktopId.size() <= kSuffix.size() || !desktopId.ends_with(kSuffix) ||
        desktopId.find('/') != std::string::npos || desktopId.front() == '.' ||
        desktopId.find('\0') != std::string::npos) {
        return {};
    }
    std::vector<std::size_t> dashes;
    for (std::size_t i = 0; i < desktopId.size(); ++i) {
        if (desktopId[i] == '-') {
            dashes.push_back(i);
        }
    }
    // Every reading of the dashes is one subset of them; a name with very many dashes is looked
    // for as it is only, which is where nearly every entry lies.
    constexpr std::size_t kMostDashesRead = 8;
    if (dashes.size() > kMostDashesRead) {
        dashes.clear();
    }
    std::vector<std::uint32_t> subsets;
    // Bit n of a subset turns dash n into a slash. Eight dashes give at most 256 subsets; with
    // none, only subset 0 is left, the id unchanged.
    for (std::uint32_t subset = 0; subset < (1u << dashes.size()); ++subset) {
        subsets.push_back(subset);
    }
    // Readings with fewer slashes come first, and the stable sort keeps ties in numeric order:
    // three dashes give 0, 1, 2, 4, 3, 5, 6, 7. So a-b.desktop is listed before a/b.desktop.
    std::stable_sort(subsets.begin(), subsets.end(), [](std::uint32_t a, std::uint32_t b) {
        return std::popcount(a) < std::popcount(b);
    });
    std::vector<std::string> candidates;
    for (const std::uint32_t subset : subsets) {
        std::string candidate = desktopId;
        for (std::size_t bit = 0; bit < dashes.size(); ++bit) {
            if ((subset & (1u << bit)) != 0) {
                candidate[dashes[bit]] = '/';
            }
        }
        // A reading that leaves an empty folder name or an empty file name names no file.
        if (candidate.find("//") == std::string::npos && candidate.front() != '/' &&
            candidate.find("/.desktop") == std::string::npos) {
            candidates.push_back(std::move(candidate));
        }
    }
    return candidates;
}

}  // namespace host
