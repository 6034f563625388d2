#include "host/posix/LauncherYaml.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "host/TextEscapes.h"

namespace host::wine {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsBreak(char c) {
    return c == '\n' || c == '\r';
}

// The position just past the line break at `at` ("\n", "\r\n" or "\r").
std::size_t PastBreak(std::string_view text, std::size_t at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
        return at + 2;
    }
    return at + 1;
}

// The end of the line that `at` lies in: the position of its line break, or the text's end.
std::size_t LineEnd(std::string_view text, std::size_t at) {
    while (at < text.size() && !IsBreak(text[at])) {
        ++at;
    }
    return at;
}

// The start of the line after the one that `at` lies in, or the text's end.
std::size_t NextLine(std::string_view text, std::size_t at) {
    const std::size_t end = LineEnd(text, at);
    return end < text.size() ? PastBreak(text, end) : end;
}

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && IsBlank(text[at])) {
        ++at;
    }
    return at;
}

// The escapes of a double-quoted scalar: each letter after a backslash stands for a character,
// or is followed by that many hex digits of one.
struct Escape {
    char letter;
    std::uint32_t point;
    std::size_t digits;
};
constexpr Escape kEscapes[] = {
    {'0', 0, 0},    {'a', 0x07, 0},   {'b', 0x08, 0},   {'t', 0x09, 0},  {'\t', 0x09, 0},
    {'n', 0x0A, 0}, {'v', 0x0B, 0},   {'f', 0x0C, 0},   {'r', 0x0D, 0},  {'e', 0x1B, 0},
    {' ', ' ', 0},  {'"', '"', 0},    {'/', '/', 0},    {'\\', '\\', 0}, {'N', 0x85, 0},
    {'_', 0xA0, 0}, {'L', 0x2028, 0}, {'P', 0x2029, 0}, {'x', 0, 2},     {'u', 0, 4},
    {'U', 0, 8},
};

// A quoted scalar's text, from just after its opening quote `quote` to its closing one, which
// `at` is left just past. Its lines are folded as YAML folds them: the blanks around each line
// break go, one break becomes a space and each further one a line feed. In double quotes "\"
// starts an escape and escapes a line break, in single quotes a doubled quote is one. Nothing when
// the text ends first or an escape is unknown.
std::optional<std::string> Quoted(std::string_view text, std::size_t& at, char quote) {
    Utf8Text out;
    std::size_t blanks = 0;  // blanks seen, kept only if no line break follows them
    const auto keepBlanks = [&] {
        for (std::size_t i = at - blanks; blanks > 0; ++i, --blanks) {
            out.AddByte(text[i]);
        }
    };
    while (at < text.size()) {
        const char c = text[at];
        if (IsBreak(c)) {
            blanks = 0;
            std::size_t breaks = 0;
            while (at < text.size() && IsBreak(text[at])) {
                at = SkipBlanks(text, PastBreak(text, at));
                ++breaks;
            }
            if (breaks == 1) {
                out.AddByte(' ');
            }
            for (; breaks > 1; --breaks) {
                out.AddByte('\n');
            }
            continue;
        }
        if (IsBlank(c)) {
            ++blanks;
            ++at;
            continue;
        }
        keepBlanks();
        ++at;
        if (c == quote && quote == '\'' && at < text.size() && text[at] == '\'') {
            out.AddByte('\'');
            ++at;
        } else if (c == quote) {
            return out.Take();
        } else if (c == '\\' && quote == '"') {
            if (at >= text.size()) {
                return std::nullopt;
            }
            const char e = text[at++];
            if (e == '\r' || e == '\n') {
                // An escaped line break joins the lines without a space.
                at = SkipBlanks(text, PastBreak(text, at - 1));
                continue;
            }
            const auto* escape =
                std::find_if(std::begin(kEscapes), std::end(kEscapes),
                             [e](const Escape& known) { return known.letter == e; });
            if (escape == std::end(kEscapes)) {
                return std::nullopt;
            }
            std::uint32_t point = escape->point;
            for (std::size_t digits = escape->digits; digits > 0; --digits, ++at) {
                if (at >= text.size() || HexDigit(text[at]) < 0) {
                    return std::nullopt;
                }
                point = point * 16 + static_cast<std::uint32_t>(HexDigit(text[at]));
            }
            if (point > 0x10FFFF) {
                return std::nullopt;
            }
            out.AddCodePoint(point);
        } else {
            out.AddByte(c);
        }
    }
    return std::nullopt;
}

// A plain scalar's text from `at`, its first character, over the lines after it that are indented
// deeper than its key, `keyIndent`; `at` is left at the start of the line after it. A comment ends
// it; its lines are folded as a quoted scalar's are.
std::string Plain(std::string_view text, std::size_t& at, std::size_t keyIndent) {
    std::string value;
    std::size_t breaks = 0;
    for (bool first = true;; first = false) {
        std::size_t end = LineEnd(text, at);
        // " #" starts a comment, and no line of the value follows one.
        bool comment = false;
        for (std::size_t i = at; i < end; ++i) {
            if (text[i] == '#' && (i == at || IsBlank(text[i - 1]))) {
                end = i;
                comment = true;
                break;
            }
        }
        std::size_t last = end;
        while (last > at && IsBlank(text[last - 1])) {
            --last;
        }
        if (last > at) {
            if (!first) {
                value.append(breaks == 1 ? 1 : breaks - 1, breaks == 1 ? ' ' : '\n');
            }
            value.append(text.substr(at, last - at));
            breaks = 0;
        }
        at = NextLine(text, at);
        if (comment) {
            return value;
        }
        // The next line that holds anything carries the value on when it lies deeper than the
        // key and is no comment; the empty lines before it are line feeds of the value.
        std::size_t next = at;
        std::size_t empty = 0;
        for (;;) {
            std::size_t indent = next;
            while (indent < text.size() && text[indent] == ' ') {
                ++indent;
            }
            const std::size_t content = SkipBlanks(text, indent);
            if (content >= text.size()) {
                return value;
            }
            if (!IsBreak(text[content])) {
                if (indent - next <= keyIndent || text[content] == '#') {
                    return value;
                }
                at = content;
                break;
            }
            next = PastBreak(text, content);
            ++empty;
        }
        breaks = empty + 1;
    }
}

// What follows a key's ":" from `at` on its line: the scalar, read over as many lines as it
// takes, or nothing, with `empty` telling whether the line holds no value at all (a nested block
// may follow). `at` is left at the start of the first line after the value.
std::optional<std::string> Value(std::string_view text, std::size_t& at, std::size_t keyIndent,
                                 bool& empty) {
    at = SkipBlanks(text, at);
    empty = at >= text.size() || IsBreak(text[at]) || text[at] == '#';
    if (empty) {
        at = NextLine(text, at);
        return std::nullopt;
    }
    const char first = text[at];
    if (first == '"' || first == '\'') {
        ++at;
        std::optional<std::string> value = Quoted(text, at, first);
        at = NextLine(text, at);
        return value;
    }
    // Block scalars, aliases, anchors, tags and flow collections are not the values sought here.
    constexpr std::string_view kIndicators = "|>*&!{[";
    if (kIndicators.find(first) != std::string_view::npos) {
        at = NextLine(text, at);
        return std::nullopt;
    }
    return Plain(text, at, keyIndent);
}

// The key of a mapping entry whose line's content starts at `at`, and in `valueAt` where its value
// starts: just past the ":" that follows the key and a blank, or ends the line. Nothing when the
// line is no mapping entry.
std::optional<std::string> Key(std::string_view text, std::size_t at, std::size_t& valueAt) {
    const std::size_t end = LineEnd(text, at);
    std::optional<std::string> key;
    std::size_t colon = at;
    if (text[at] == '"' || text[at] == '\'') {
        std::size_t past = at + 1;
        key = Quoted(text.substr(0, end), past, text[at]);
        colon = SkipBlanks(text, past);
    } else {
        for (; colon < end; ++colon) {
            if (text[colon] == '#' && colon > at && IsBlank(text[colon - 1])) {
                return std::nullopt;
            }
            if (text[colon] == ':' && (colon + 1 == end || IsBlank(text[colon + 1]))) {
                break;
            }
        }
        std::size_t last = colon;
        while (last > at && IsBlank(text[last - 1])) {
            --last;
        }
        key = std::string(text.substr(at, last - at));
    }
    if (!key || colon >= end || text[colon] != ':' ||
        (colon + 1 < end && !IsBlank(text[colon + 1]))) {
        return std::nullopt;
    }
    valueAt = colon + 1;
    return key;
}

}  // namespace

std::optional<std::string> YamlScalarOf(std::string_view text, std::string_view section,
                                        std::string_view name) {
    std::optional<std::string> found;
    bool inSection = false;       // in the lines of the top-level key `section`
    std::size_t entryIndent = 0;  // the indent of the section's own keys, once one is seen
    std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (at < text.size()) {
        const std::size_t lineStart = at;
        std::size_t content = at;
        while (content < text.size() && text[content] == ' ') {
            ++content;
        }
        const std::size_t indent = content - lineStart;
        if (content >= text.size() || IsBreak(text[content]) || IsBlank(text[content]) ||
            text[content] == '#') {
            // An empty line, a comment, or one that tabs indent, which YAML does not allow.
            at = NextLine(text, content);
            continue;
        }
        // The entries of a sequence lie deeper than their dashes; nothing sought is in one.
        bool inSequence = false;
        while (text[content] == '-' && (content + 1 >= text.size() || IsBlank(text[content + 1]) ||
                                        IsBreak(text[content + 1]))) {
            inSequence = true;
            content = SkipBlanks(text, content + 1);
            if (content >= text.size() || IsBreak(text[content])) {
                break;
            }
        }
        if (content >= text.size() || IsBreak(text[content])) {
            at = NextLine(text, content);
            continue;
        }
        // Every value is read, whichever key it belongs to, so that no line of it is taken for a
        // key of its own.
        std::size_t valueAt = content;
        const std::optional<std::string> key = Key(text, content, valueAt);
        bool empty = false;
        at = valueAt;
        const std::optional<std::string> value =
            Value(text, at, key ? content - lineStart : indent, empty);
        if (inSequence) {
            if (inSection && entryIndent == 0) {
                inSection = false;
            }
            continue;
        }
        if (!key) {
            continue;
        }
        if (indent == 0) {
            if (section.empty() && *key == name) {
                found = value;
            }
            // A later section of the same name takes the earlier one's place, all of it.
            if (!section.empty() && *key == section) {
                found.reset();
            }
            inSection = !section.empty() && *key == section && empty;
            entryIndent = 0;
        } else if (inSection) {
            if (entryIndent == 0) {
                entryIndent = indent;
            }
            if (indent == entryIndent && *key == name) {
                found = value;
            }
        }
    }
    return found;
}

}  // namespace host::wine
