#include "host/WineRegistryFile.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "host/AsciiCase.h"
#include "host/RegistryApi.h"
#include "host/TextEscapes.h"

namespace host {

namespace {

constexpr std::uint32_t kRegSz = RegistryApi::kRegSz;
constexpr std::uint32_t kRegExpandSz = 2;
constexpr std::uint32_t kRegBinary = RegistryApi::kRegBinary;
constexpr std::uint32_t kRegDword = RegistryApi::kRegDword;
constexpr std::uint32_t kRegMultiSz = 7;

// The escaped text from `at` up to the unescaped `end` character, which `at` is left just after.
// Nothing when the line ends first.
std::optional<std::string> Unescape(std::string_view text, std::size_t& at, char end) {
    Utf8Text out;
    while (at < text.size()) {
        const char c = text[at++];
        if (c == end) {
            return out.Take();
        }
        if (c == '\n') {
            return std::nullopt;
        }
        if (c != '\\') {
            out.AddByte(c);
            continue;
        }
        if (at >= text.size()) {
            return std::nullopt;
        }
        const char e = text[at++];
        if (const int control = ControlEscape(e); control >= 0) {
            out.AddByte(static_cast<char>(control));
            continue;
        }
        switch (e) {
            case 'x': {
                // Up to four hex digits make one UTF-16 code unit; Wine writes fewer only when
                // the next character is no hex digit.
                std::uint32_t unit = 0;
                int digits = 0;
                for (; digits < 4 && at < text.size() && HexDigit(text[at]) >= 0; ++digits) {
                    unit = unit * 16 + static_cast<std::uint32_t>(HexDigit(text[at++]));
                }
                if (digits == 0) {
                    out.AddByte('x');
                } else {
                    out.AddUnit(unit);
                }
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    std::uint32_t unit = static_cast<std::uint32_t>(e - '0');
                    for (int digits = 1;
                         digits < 3 && at < text.size() && text[at] >= '0' && text[at] <= '7';
                         ++digits) {
                        unit = unit * 8 + static_cast<std::uint32_t>(text[at++] - '0');
                    }
                    out.AddUnit(unit);
                } else {
                    // "\\", "\"", "\[" and "\]" stand for the character itself.
                    out.AddByte(e);
                }
                break;
        }
    }
    return std::nullopt;
}

// The key path as Wine writes it in a section's header, for a path of printable ASCII only: each
// "\" doubled and the brackets escaped.
std::optional<std::string> EscapedKeyPath(std::string_view keyPath) {
    std::string escaped;
    escaped.reserve(keyPath.size() + 8);
    for (const char c : keyPath) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) {
            return std::nullopt;
        }
        if (c == '\\' || c == '[' || c == ']') {
            escaped.push_back('\\');
        }
        escaped.push_back(c);
    }
    return escaped;
}

// The hex bytes "01,02,\<line break>  03" from `at` to the end of the value.
std::optional<std::string> HexBytes(std::string_view text, std::size_t at) {
    std::string bytes;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '\n' || c == '\r') {
            break;
        }
        if (c == ',' || c == ' ' || c == '\t') {
            ++at;
            continue;
        }
        if (c == '\\') {
            // The value goes on in the next line, which Wine indents.
            const std::size_t lineEnd = text.find('\n', at);
            if (lineEnd == std::string_view::npos) {
                break;
            }
            at = lineEnd + 1;
            continue;
        }
        if (at + 1 >= text.size() || HexDigit(c) < 0 || HexDigit(text[at + 1]) < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(HexDigit(c) * 16 + HexDigit(text[at + 1])));
        at += 2;
    }
    return bytes;
}

// UTF-16LE bytes as UTF-8 text: a string value stored in hex form. Its terminating NUL goes; a
// list of strings keeps the NULs between them.
std::string TextOfUtf16(const std::string& bytes, std::uint32_t type) {
    Utf8Text out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const std::uint32_t unit =
            static_cast<unsigned char>(bytes[i]) |
            static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (unit == 0 && type != kRegMultiSz) {
            break;
        }
        out.AddUnit(unit);
    }
    std::string text = out.Take();
    while (type == kRegMultiSz && !text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    return text;
}

bool IsTextType(std::uint32_t type) {
    return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

// The value whose data starts at `at`, just after the "=".
std::optional<WineRegistryValue> ParseData(std::string_view text, std::size_t at) {
    const std::string_view rest = text.substr(at);
    WineRegistryValue value;
    auto quoted = [&](std::size_t skip, std::uint32_t type) -> std::optional<WineRegistryValue> {
        std::size_t from = at + skip;
        std::optional<std::string> data = Unescape(text, from, '"');
        if (!data) {
            return std::nullopt;
        }
        return WineRegistryValue{type, std::move(*data)};
    };
    if (rest.starts_with("\"")) {
        return quoted(1, kRegSz);
    }
    if (rest.starts_with("str:\"")) {
        return quoted(5, kRegSz);
    }
    if (rest.starts_with("str(")) {
        const std::size_t close = rest.find("):\"");
        if (close == std::string_view::npos || close > 12) {
            return std::nullopt;
        }
        std::uint32_t type = 0;
        for (std::size_t i = 4; i < close; ++i) {
            if (HexDigit(rest[i]) < 0) {
                return std::nullopt;
            }
            type = type * 16 + static_cast<std::uint32_t>(HexDigit(rest[i]));
        }
        return quoted(close + 3, type);
    }
    if (rest.starts_with("dword:")) {
        std::uint32_t number = 0;
        std::size_t i = 6;
        for (; i < rest.size() && i < 14 && HexDigit(rest[i]) >= 0; ++i) {
            number = number * 16 + static_cast<std::uint32_t>(HexDigit(rest[i]));
        }
        if (i != 14) {
            return std::nullopt;
        }
        value.Type = kRegDword;
        for (int shift = 0; shift < 32; shift += 8) {
            value.Data.push_back(static_cast<char>((number >> shift) & 0xFF));
        }
        return value;
    }
    std::size_t bytesAt = 0;
    if (rest.starts_with("hex:")) {
        value.Type = kRegBinary;
        bytesAt = 4;
    } else if (rest.starts_with("hex(")) {
        const std::size_t close = rest.find("):");
        if (close == std::string_view::npos || close > 12 || close == 4) {
            return std::nullopt;
        }
        for (std::size_t i = 4; i < close; ++i) {
            if (HexDigit(rest[i]) < 0) {
                return std::nullopt;
            }
            value.Type = value.Type * 16 + static_cast<std::uint32_t>(HexDigit(rest[i]));
        }
        bytesAt = close + 2;
    } else {
        return std::nullopt;
    }
    std::optional<std::string> bytes = HexBytes(text, at + bytesAt);
    if (!bytes) {
        return std::nullopt;
    }
    value.Data = IsTextType(value.Type) ? TextOfUtf16(*bytes, value.Type) : std::move(*bytes);
    return value;
}

// The start of the first line at or after `from` that opens with "[" and starts before `end`;
// npos when there is none. `from` is a line's start or lies within a line already passed.
std::size_t NextHeader(std::string_view text, std::size_t from, std::size_t end) {
    while (from < end) {
        const auto* bracket =
            static_cast<const char*>(std::memchr(text.data() + from, '[', end - from));
        if (bracket == nullptr) {
            return std::string_view::npos;
        }
        const auto at = static_cast<std::size_t>(bracket - text.data());
        if (at == 0 || text[at - 1] == '\n') {
            return at;
        }
        from = at + 1;
    }
    return std::string_view::npos;
}

// True when the section header whose "[" stands at `at` names the key: compared as Wine writes
// the path when that form is known, else unescaped.
bool HeaderNames(std::string_view text, std::size_t at, std::string_view keyPath,
                 const std::optional<std::string>& escaped) {
    if (escaped) {
        const std::size_t end = at + 1 + escaped->size();
        return end < text.size() && text[end] == ']' &&
               EqualsIgnoringAsciiCase(text.substr(at + 1, escaped->size()), *escaped);
    }
    std::size_t from = at + 1;
    const std::optional<std::string> name = Unescape(text, from, ']');
    return name && EqualsIgnoringAsciiCase(*name, keyPath);
}

// The values of the keys whose sections start in [begin, end), found in one pass; `begin` is the
// start of a line. A value's lines may reach past `end`.
void ScanSections(std::string_view text, std::size_t begin, std::size_t end,
                  const std::vector<std::string>& keyPaths, const std::vector<std::size_t>& wanted,
                  std::string_view valueName,
                  std::vector<std::optional<WineRegistryValue>>& values) {
    // Every printable ASCII character but "\" and the brackets stands in a header as it is, so a
    // plain path is found by comparing bytes, without unescaping each of the file's headers.
    std::vector<std::optional<std::string>> escaped;
    for (const std::size_t key : wanted) {
        escaped.push_back(EscapedKeyPath(keyPaths[key]));
    }
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t current = kNone;  // the key whose section the line belongs to
    std::size_t unseen = wanted.size();
    std::vector<bool> seen(wanted.size());
    std::size_t at = begin;
    while (at < text.size() && (current != kNone || (unseen > 0 && at < end))) {
        if (current == kNone && text[at] != '[') {
            // Outside the keys only section headers matter, and "[" stands in few other places:
            // jumping from one to the next skips the values' lines at the speed of a byte
            // search.
            at = NextHeader(text, at, end);
            if (at == std::string_view::npos) {
                break;
            }
        }
        const char first = text[at];
        if (first == '[') {
            current = kNone;
            // Wine writes each key once, so a key whose section has passed is not looked for: of
            // a key written twice, by hand, only the first section counts, however many keys are
            // looked for together.
            for (std::size_t i = 0; i < wanted.size() && unseen > 0 && at < end; ++i) {
                if (!seen[i] && HeaderNames(text, at, keyPaths[wanted[i]], escaped[i])) {
                    seen[i] = true;
                    current = wanted[i];
                    --unseen;
                    break;
                }
            }
            if (current == kNone) {
                // The next header is looked for from here: the rest of this line holds no
                // line-opening "[".
                ++at;
                continue;
            }
        }
        const void* found = std::memchr(text.data() + at, '\n', text.size() - at);
        const std::size_t lineEnd =
            found == nullptr
                ? text.size()
                : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        if (first != '[' && current != kNone && (first == '"' || first == '@')) {
            std::size_t from = at + 1;
            std::optional<std::string> name = first == '@'
                                                  ? std::optional<std::string>(std::string())
                                                  : Unescape(text, from, '"');
            if (name && from < lineEnd && text[from] == '=' &&
                EqualsIgnoringAsciiCase(*name, valueName)) {
                values[current] = ParseData(text, from + 1);
                // The key's other lines cannot hold the value; a damaged one is no value.
                current = kNone;
            }
        }
        at = lineEnd + 1;
    }
}

// The order of two names of sibling keys as Wine keeps them, without regard to ASCII letter
// case: -1, 0 or 1, or 2 when it is not known. Wine folds case in its own way; only where folding
// to lower and to upper case order the names alike (no "[", "\\", "]", "^", "_" or "`" meets a
// letter, no byte beyond ASCII decides) is the order certain.
int CompareNames(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        const auto lowerX = static_cast<unsigned char>(x >= 'A' && x <= 'Z' ? x + 32 : x);
        const auto lowerY = static_cast<unsigned char>(y >= 'A' && y <= 'Z' ? y + 32 : y);
        if (lowerX == lowerY) {
            continue;
        }
        if (x >= 0x80 || y >= 0x80) {
            return 2;
        }
        const auto upperX = static_cast<unsigned char>(x >= 'a' && x <= 'z' ? x - 32 : x);
        const auto upperY = static_cast<unsigned char>(y >= 'a' && y <= 'z' ? y - 32 : y);
        if ((lowerX < lowerY) != (upperX < upperY)) {
            return 2;
        }
        return lowerX < lowerY ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The order of two key paths in a registry file that Wine wrote: each key before its subkeys,
// and siblings in the order of their names (CompareNames).
int CompareKeyPaths(std::string_view a, std::string_view b) {
    for (;;) {
        const std::size_t endA = a.find('\\');
        const std::size_t endB = b.find('\\');
        const int order = CompareNames(a.substr(0, endA), b.substr(0, endB));
        if (order != 0) {
            return order;
        }
        if (endA == std::string_view::npos || endB == std::string_view::npos) {
            return endA == endB ? 0 : (endA == std::string_view::npos ? -1 : 1);
        }
        a.remove_prefix(endA + 1);
        b.remove_prefix(endB + 1);
    }
}

// A file of Wine's own is searched in its order from this size on; a smaller one is read whole.
constexpr std::size_t kOrderedSearchFrom = 64 * 1024;
constexpr std::size_t kLinearSpan = 16 * 1024;

// The part of a registry file that Wine wrote in which the section of `keyPath` must lie, found
// by halving: [begin, end) as ScanSections takes it. Nothing when the order of a header met on
// the way is not known.
std::optional<std::pair<std::size_t, std::size_t>> OrderedRange(std::string_view text,
                                                                std::string_view keyPath) {
    std::size_t low = 0;
    std::size_t high = text.size();
    while (high - low > kLinearSpan) {
        const std::size_t middle = low + (high - low) / 2;
        const std::size_t header = NextHeader(text, middle, high);
        if (header == std::string_view::npos) {
            high = middle;
            continue;
        }
        std::size_t from = header + 1;
        const std::optional<std::string> name = Unescape(text, from, ']');
        const int order = name ? CompareKeyPaths(*name, keyPath) : 2;
        if (order == 2) {
            return std::nullopt;
        }
        if (order == 0) {
            return std::make_pair(header, header + 1);
        }
        if (order > 0) {
            high = header;
        } else {
            const std::size_t lineEnd = text.find('\n', from);
            low = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
        }
    }
    return std::make_pair(low, high);
}

}  // namespace

std::vector<std::optional<WineRegistryValue>> FindWineRegistryValues(
    std::string_view text, const std::vector<std::string>& keyPaths, std::string_view valueName) {
    std::vector<std::optional<WineRegistryValue>> values(keyPaths.size());
    std::vector<std::size_t> all(keyPaths.size());
    for (std::size_t key = 0; key < keyPaths.size(); ++key) {
        all[key] = key;
    }
    // Wine writes its files with each key's subkeys in order, so that a file of megabytes is
    // searched by halving, a few of its pages read; a file that only looks like one of Wine's, or
    // a header whose order is not certain, is read whole.
    if (text.size() >= kOrderedSearchFrom && text.starts_with("WINE REGISTRY Version 2")) {
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        for (const std::string& keyPath : keyPaths) {
            if (const auto range = OrderedRange(text, keyPath)) {
                ranges.push_back(*range);
            }
        }
        if (ranges.size() == keyPaths.size()) {
            for (std::size_t key = 0; key < keyPaths.size(); ++key) {
                ScanSections(text, ranges[key].first, ranges[key].second, keyPaths, {key},
                             valueName, values);
            }
            return values;
        }
    }
    ScanSections(text, 0, text.size(), keyPaths, all, valueName, values);
    return values;
}

std::optional<WineRegistryValue> FindWineRegistryValue(std::string_view text,
                                                       std::string_view keyPath,
                                                       std::string_view valueName) {
    return FindWineRegistryValues(text, {std::string(keyPath)}, valueName).front();
}

}  // namespace host
