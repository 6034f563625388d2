// The desktop-entry reader and its Exec line over entries of any bytes, opening files of any name.
// Besides never failing, they keep these properties:
// - an entry read, written out again with the format's escapes and read once more, gives the same
//   values;
// - whether an entry starts anything, how many arguments it gives and its program depend neither
//   on the file's name nor on the entry's own path;
// - the file's name reaches exactly one argument, once and whole, and nothing else: opened on two
//   names of letters of the same length that differ at every byte, the entry gives the same
//   arguments but for one, which differs in one run of that length only; the name itself stands
//   in that run, every other argument as it was;
// - the arguments, quoted again by the format's rules around the file's code, read back as the
//   same arguments; with the file's word between quotes as well, the same line starts nothing.
//
// Input: the first line is the file's name, in which each byte from 0x10 to 0x1F stands for a
// piece that a shell or the Exec line's own reading would take for syntax; the rest is the entry.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "host/DesktopEntry.h"

namespace {

using Arguments = std::vector<std::string>;

constexpr std::string_view kEntryPath = "/usr/share/applications/player.desktop";

// What the bytes 0x10 to 0x1F of the name's line stand for.
constexpr char kFirstPieceByte = 0x10;
constexpr std::string_view kPieces[] = {
    "\n",   "%f", "%U", "%%",  "$(touch PWNED)", "`touch PWNED`", "\" \"",    "' '",
    "\\\"", "; ", "\\", " \t", "${HOME}",        "|&>*?~#",       "%i %c %k", "\\s\\n",
};

std::string FileName(std::string_view line) {
    std::string name;
    for (const char c : line) {
        const auto piece = static_cast<std::size_t>(static_cast<unsigned char>(c) -
                                                    static_cast<unsigned char>(kFirstPieceByte));
        if (piece < std::size(kPieces)) {
            name += kPieces[piece];
        } else {
            name += c;
        }
    }
    return name;
}

// A name of `length` letters counting on from `first`, which no reading takes for syntax.
std::string PlainName(std::size_t length, char first) {
    std::string name;
    for (std::size_t i = 0; i < length; ++i) {
        name += static_cast<char>(first + static_cast<char>(i % 26));
    }
    return name;
}

// A value as an entry file holds it: blanks (which the reader trims around a value), line breaks,
// tabs, carriage returns and backslashes escaped.
std::string Escaped(const std::string& value) {
    std::string escaped;
    for (const char c : value) {
        switch (c) {
            case ' ':
                escaped += "\\s";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case '\\':
                escaped += "\\\\";
                break;
            default:
                escaped += c;
                break;
        }
    }
    return escaped;
}

void ReadingAgainGivesTheSameEntry(const host::DesktopEntry& entry) {
    const host::DesktopEntry again = host::ParseDesktopEntry(
        "[Desktop Entry]\nExec=" + Escaped(entry.Exec) + "\nName=" + Escaped(entry.Name) +
        "\nIcon=" + Escaped(entry.Icon) + "\nHidden=" + (entry.Hidden ? "true" : "false") + "\n");
    FUZZ_CHECK(again.Exec == entry.Exec);
    FUZZ_CHECK(again.Name == entry.Name);
    FUZZ_CHECK(again.Icon == entry.Icon);
    FUZZ_CHECK(again.Hidden == entry.Hidden);
}

// The entry's own path (%k) goes in after the line is split, as the file does.
void TheEntryPathMovesNoWord(const host::DesktopEntry& entry, const std::string& hostile,
                             const std::string& plain) {
    const std::string file = "/music/orbit.mus";
    const std::optional<Arguments> withHostile = host::ExecArguments(entry, hostile, file);
    const std::optional<Arguments> withPlain = host::ExecArguments(entry, plain, file);
    FUZZ_CHECK(withHostile.has_value() == withPlain.has_value());
    if (withHostile) {
        FUZZ_CHECK(withHostile->size() == withPlain->size());
        FUZZ_CHECK(withHostile->front() == withPlain->front());
    }
}

// Text beside a field code, written bare: "%" doubled. None when the text holds what would end or
// quote the word, since a code inside quotes starts nothing.
std::optional<std::string> Bare(const std::string& text) {
    if (text.find_first_of(" \t\"") != std::string::npos) {
        return std::nullopt;
    }
    std::string bare;
    for (const char c : text) {
        bare += c;
        if (c == '%') {
            bare += '%';
        }
    }
    return bare;
}

// Text between quotes, with the four escapes the format has there and "%" doubled.
std::string QuotedText(const std::string& text) {
    std::string quoted;
    for (const char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        } else if (c == '%') {
            quoted += '%';
        }
        quoted += c;
    }
    return quoted;
}

// The arguments written again as an Exec line, every one but the file's between quotes; the
// file's is `fileWord`, its code with the text around it.
std::string ExecLine(const Arguments& arguments, std::size_t fileArgument,
                     const std::string& fileWord) {
    std::string line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        line += i == 0 ? "" : " ";
        line += i == fileArgument ? fileWord : "\"" + QuotedText(arguments[i]) + "\"";
    }
    return line;
}

// Quoted again, the arguments read back as they are, as long as the file's code stands bare; with
// the file's word between quotes, where a shell would read the name as its own text, the same
// line starts nothing.
void QuotingAgainGivesTheSameArguments(const Arguments& arguments, std::size_t fileArgument,
                                       const std::string& before, const std::string& after,
                                       const std::string& file) {
    const std::string entryPath(kEntryPath);
    host::DesktopEntry entry;
    entry.Exec = ExecLine(arguments, fileArgument,
                          "\"" + QuotedText(before) + "%f" + QuotedText(after) + "\"");
    FUZZ_CHECK(!host::ExecArguments(entry, entryPath, file));

    const std::optional<std::string> bareBefore = Bare(before);
    const std::optional<std::string> bareAfter = Bare(after);
    if (bareBefore && bareAfter) {
        entry.Exec = ExecLine(arguments, fileArgument, *bareBefore + "%f" + *bareAfter);
        FUZZ_CHECK(host::ExecArguments(entry, entryPath, file) == arguments);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = std::min(input.find('\n'), input.size());
    const std::string file = FileName(input.substr(0, lineEnd));
    const std::string text(input.substr(std::min(lineEnd + 1, input.size())));

    const host::DesktopEntry entry = host::ParseDesktopEntry(text);
    ReadingAgainGivesTheSameEntry(entry);

    // Two names without syntax, as long as the file's and unlike each other at every byte.
    const std::string plain = PlainName(file.size(), 'a');
    const std::string other = PlainName(file.size(), 'A');
    TheEntryPathMovesNoWord(entry, file, plain);

    const std::string entryPath(kEntryPath);
    const std::optional<Arguments> withFile = host::ExecArguments(entry, entryPath, file);
    const std::optional<Arguments> withPlain = host::ExecArguments(entry, entryPath, plain);
    const std::optional<Arguments> withOther = host::ExecArguments(entry, entryPath, other);
    FUZZ_CHECK(withFile.has_value() == withPlain.has_value());
    FUZZ_CHECK(withPlain.has_value() == withOther.has_value());
    if (!withFile) {
        return 0;
    }
    FUZZ_CHECK(!withFile->front().empty());
    FUZZ_CHECK(withFile->size() == withPlain->size());
    FUZZ_CHECK(withPlain->size() == withOther->size());
    // An empty name leaves nothing to tell its argument by.
    if (file.empty()) {
        return 0;
    }

    // The one argument the two plain names tell apart is the file's; the program is never it.
    std::optional<std::size_t> fileArgument;
    for (std::size_t i = 0; i < withPlain->size(); ++i) {
        if ((*withPlain)[i] != (*withOther)[i]) {
            FUZZ_CHECK(!fileArgument);
            fileArgument = i;
        } else {
            FUZZ_CHECK((*withFile)[i] == (*withPlain)[i]);
        }
    }
    FUZZ_CHECK(fileArgument.has_value());
    FUZZ_CHECK(*fileArgument != 0);

    // The name stands once in that argument, from its first byte that differs, and nowhere else.
    const std::string& plainWord = (*withPlain)[*fileArgument];
    const std::string& otherWord = (*withOther)[*fileArgument];
    FUZZ_CHECK(plainWord.size() == otherWord.size());
    std::size_t at = 0;
    while (plainWord[at] == otherWord[at]) {
        ++at;
    }
    FUZZ_CHECK(plainWord.compare(at, file.size(), plain) == 0);
    const std::string before = plainWord.substr(0, at);
    const std::string after = plainWord.substr(at + file.size());
    FUZZ_CHECK(otherWord == before + other + after);
    FUZZ_CHECK((*withFile)[*fileArgument] == before + file + after);

    QuotingAgainGivesTheSameArguments(*withFile, *fileArgument, before, after, file);
    return 0;
}
