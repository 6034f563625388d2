#include "host/WindowsCommandLine.h"

#include <algorithm>

namespace host {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool EndsWord(std::string_view text, std::size_t at) {
    return at == text.size() || IsBlank(text[at]);
}

// The longest of `wholeTexts` that `text` holds at `at`, between two quotes when `quoted`, else
// bare and followed by a blank or the end; nullptr when none does. A text with a quote in it is
// never taken bare: its quote could be one the line opens or closes a quoted part with, as in a
// program's quotes or those around a path after it, and then the bare text would swallow the
// words that the quoted path belongs to.
const std::string* FindWhole(std::string_view text, std::size_t at,
                             const std::vector<std::string>& wholeTexts, bool quoted) {
    const std::string* best = nullptr;
    const std::size_t quotes = quoted ? 1 : 0;
    for (const std::string& whole : wholeTexts) {
        if (whole.empty() || (best != nullptr && whole.size() <= best->size())) {
            continue;
        }
        if (!quoted && whole.find('"') != std::string::npos) {
            continue;
        }
        if (text.size() - at < whole.size() + 2 * quotes) {
            continue;
        }
        const std::size_t after = at + quotes + whole.size();
        const bool found = text.substr(at + quotes, whole.size()) == whole &&
                           (quoted ? text[at] == '"' && text[after] == '"' : EndsWord(text, after));
        if (found) {
            best = &whole;
        }
    }
    return best;
}

}  // namespace

ProgramWord ReadProgramWord(std::string_view commandLine,
                            const std::vector<std::string>& wholeTexts) {
    std::size_t p = 0;
    while (p < commandLine.size() && IsBlank(commandLine[p])) {
        ++p;
    }
    // FindWhole does not look past the closing quote, so that is checked here: a quoted whole text
    // with more characters right behind it goes on to the steps below.
    if (const std::string* whole = FindWhole(commandLine, p, wholeTexts, true);
        whole != nullptr && EndsWord(commandLine, p + whole->size() + 2)) {
        return {*whole, p + whole->size() + 2};
    }
    if (const std::string* whole = FindWhole(commandLine, p, wholeTexts, false)) {
        return {*whole, p + whole->size()};
    }

    ProgramWord word;
    bool inQuotes = false;
    while (p < commandLine.size() && (inQuotes || !IsBlank(commandLine[p]))) {
        if (commandLine[p] == '"') {
            inQuotes = !inQuotes;
        } else {
            word.text += commandLine[p];
        }
        ++p;
    }
    word.end = p;
    return word;
}

ProgramWord ExtendOverBlanks(std::string_view commandLine, const ProgramWord& word,
                             const NamesFile& namesFile) {
    const std::size_t start = commandLine.find_first_not_of(" \t");
    if (start == std::string_view::npos || commandLine[start] == '"' || namesFile(word.text)) {
        return word;
    }
    const std::size_t quote = commandLine.find('"', start);
    const std::string_view run = commandLine.substr(
        start, quote == std::string_view::npos ? std::string_view::npos : quote - start);
    ProgramWord longest = word;
    // For "C:\My Games\g.exe -x" the word is "C:\My" with end 5, so i starts at 6 and the first
    // candidate is i = 17, "C:\My Games\g.exe". A word that holds a quote itself ends beyond
    // `run`, so the loop does not start and `word` comes back.
    for (std::size_t i = word.end - start + 1; i <= run.size(); ++i) {
        const bool endsHere = i == run.size() ? quote == std::string_view::npos : IsBlank(run[i]);
        // A candidate that would end in a blank is passed over, so several blanks in a row offer
        // one text, not several.
        if (!endsHere || IsBlank(run[i - 1])) {
            continue;
        }
        longest = {std::string(run.substr(0, i)), start + i};
        if (namesFile(longest.text)) {
            break;
        }
    }
    return longest;
}

std::vector<std::string> SplitArguments(std::string_view arguments,
                                        const std::vector<std::string>& wholeTexts) {
    std::vector<std::string> words;
    std::size_t p = 0;
    for (;;) {
        while (p < arguments.size() && IsBlank(arguments[p])) {
            ++p;
        }
        if (p == arguments.size()) {
            return words;
        }
        if (const std::string* whole = FindWhole(arguments, p, wholeTexts, false)) {
            words.push_back(*whole);
            p += whole->size();
            continue;
        }

        std::string word;
        bool inQuotes = false;
        for (;;) {
            std::size_t backslashes = 0;
            while (p < arguments.size() && arguments[p] == '\\') {
                ++backslashes;
                ++p;
            }
            if (p < arguments.size() && arguments[p] == '"') {
                // Three backslashes before a quote add 3 / 2 = 1 backslash and, the count being
                // odd, a literal quote; two add one backslash and leave the quote to the cases
                // below.
                word.append(backslashes / 2, '\\');
                const std::string* whole = nullptr;
                if (backslashes % 2 == 1) {
                    word += '"';
                    ++p;
                } else if (inQuotes && p + 1 < arguments.size() && arguments[p + 1] == '"') {
                    word += '"';
                    p += 2;
                } else if (!inQuotes && backslashes == 0 &&
                           (whole = FindWhole(arguments, p, wholeTexts, true)) != nullptr) {
                    word += *whole;
                    p += whole->size() + 2;
                } else {
                    inQuotes = !inQuotes;
                    ++p;
                }
                continue;
            }
            word.append(backslashes, '\\');
            // The end of the text also ends an unclosed quoted part. The word is kept even when it
            // is empty, so "" gives an empty argument.
            if (p == arguments.size() || (!inQuotes && IsBlank(arguments[p]))) {
                break;
            }
            word += arguments[p++];
        }
        words.push_back(std::move(word));
    }
}

std::vector<std::string> SplitCommandLine(const std::string& commandLine,
                                          const std::vector<std::string>& wholeTexts) {
    // Without this check a blank line would give one empty word, since ReadProgramWord answers an
    // empty program for it.
    if (commandLine.find_first_not_of(" \t") == std::string::npos) {
        return {};
    }
    ProgramWord program = ReadProgramWord(commandLine, wholeTexts);
    std::vector<std::string> words =
        SplitArguments(std::string_view(commandLine).substr(program.end), wholeTexts);
    words.insert(words.begin(), std::move(program.text));
    return words;
}

std::string JoinCommandLine(const std::vector<std::string>& words,
                            const std::vector<std::string>& wholeTexts) {
    if (words.empty() || words.front().find('"') != std::string::npos) {
        return {};
    }
    // The program is not escaped: ReadProgramWord takes backslashes as they are, so a path ending
    // in one may stand right before the closing quote.
    std::string line = "\"" + words.front() + "\"";
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        line += ' ';
        if (!word.empty() &&
            std::find(wholeTexts.begin(), wholeTexts.end(), word) != wholeTexts.end()) {
            line += "\"" + word + "\"";
            continue;
        }
        // Bare, a word could run on into one of the whole texts ("/a" before "b" as "/a b").
        if (wholeTexts.empty() && !word.empty() &&
            word.find_first_of(" \t\"") == std::string::npos) {
            line += word;
            continue;
        }
        // Inside quotes, backslashes count only before a quote: those are doubled, and so are
        // those before the closing quote; a quote of the word gets one backslash of its own.
        line += '"';
        std::size_t backslashes = 0;
        for (const char c : word) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // One backslash before a quote becomes 2 * 1 + 1 = 3, which SplitArguments reads back
            // as one backslash and a literal quote; before another character the count stays as it
            // is.
            line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        line.append(2 * backslashes, '\\');
        line += '"';
    }
    // A whole text that holds quotes can still swallow its neighbours; such words have no line.
    return SplitCommandLine(line, wholeTexts) == words ? line : std::string();
}

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    return SplitCommandLine(commandLine, {});
}

}  // namespace host
