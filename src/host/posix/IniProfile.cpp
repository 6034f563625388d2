#include "host/posix/IniProfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "host/AsciiCase.h"
#include "host/posix/NativePath.h"

namespace host {

namespace {

// One line of an INI file as byte positions: its text is [start, end), without the line break,
// and the next line starts at `next`.
struct Line {
    std::size_t start;
    std::size_t end;
    std::size_t next;
    bool terminated;
};

enum class LineKind { Blank, Section, Entry, Other };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;
    std::string_view value;
};

std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lineFeed = text.find('\n', start);
        if (lineFeed == std::string::npos) {
            // A last line without its line break reads as it will once a write adds one: a
            // carriage return at its end is then the first half of that break.
            std::size_t end = text.size();
            if (end > start && text[end - 1] == '\r') {
                --end;
            }
            lines.push_back({start, end, text.size(), false});
            break;
        }
        std::size_t end = lineFeed;
        if (end > start && text[end - 1] == '\r') {
            --end;
        }
        lines.push_back({start, end, lineFeed + 1, true});
        start = lineFeed + 1;
    }
    return lines;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Parses one line's text, its line break (and the carriage return of a CR LF) already taken off:
// a further carriage return is part of the text, so a line means the same before and after a
// write adds a line break after it.
ParsedLine Parse(std::string_view text) {
    const std::string_view trimmed = Trimmed(text);
    ParsedLine parsed;
    if (trimmed.empty()) {
        parsed.kind = LineKind::Blank;
    } else if (trimmed.front() == '[') {
        std::string_view name = trimmed.substr(1);
        name = name.substr(0, name.find(']'));
        parsed.kind = LineKind::Section;
        parsed.name = Trimmed(name);
    } else if (const std::size_t equals = trimmed.find('='); equals != std::string_view::npos) {
        parsed.kind = LineKind::Entry;
        parsed.name = Trimmed(trimmed.substr(0, equals));
        std::string_view value = Trimmed(trimmed.substr(equals + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        parsed.value = value;
    }
    return parsed;
}

bool SameName(std::string_view stored, const std::string& wanted) {
    return EqualsIgnoringAsciiCase(stored, Trimmed(wanted));
}

// Where a section and an entry stand in a file: the first section of that name, the first entry
// of that name in it, and the last non-blank line of the section.
struct Place {
    std::optional<std::size_t> section;
    std::optional<std::size_t> entry;
    std::size_t lastFilled = 0;
    std::string value;
};

Place Find(const std::string& text, const std::vector<Line>& lines, const std::string& section,
           const std::string& entry) {
    Place place;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view lineText =
            std::string_view(text).substr(lines[i].start, lines[i].end - lines[i].start);
        // Editors that save INI files as UTF-8 often put a byte-order mark before the first line;
        // it is skipped when reading and kept in the file.
        if (i == 0 && lineText.substr(0, 3) == "\xEF\xBB\xBF") {
            lineText.remove_prefix(3);
        }
        const ParsedLine parsed = Parse(lineText);
        if (!place.section) {
            if (parsed.kind == LineKind::Section && SameName(parsed.name, section)) {
                place.section = i;
                place.lastFilled = i;
            }
            continue;
        }
        if (parsed.kind == LineKind::Section) {
            break;
        }
        if (parsed.kind != LineKind::Blank) {
            place.lastFilled = i;
        }
        if (parsed.kind == LineKind::Entry && SameName(parsed.name, entry)) {
            place.entry = i;
            place.value = std::string(parsed.value);
            break;
        }
    }
    return place;
}

enum class ReadOutcome { Read, Missing, Failed };

ReadOutcome ReadWhole(const std::string& path, std::string& text) {
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? ReadOutcome::Missing : ReadOutcome::Failed;
    }
    char chunk[8192];
    while (true) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            ::close(fd);
            return ReadOutcome::Failed;
        }
        if (count == 0) {
            break;
        }
        text.append(chunk, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return ReadOutcome::Read;
}

std::optional<std::string> LookUp(const std::string& section, const std::string& entry,
                                  const std::string& file) {
    std::string text;
    if (ReadWhole(NativePath(file), text) != ReadOutcome::Read) {
        return std::nullopt;
    }
    const Place place = Find(text, SplitLines(text), section, entry);
    if (!place.entry) {
        return std::nullopt;
    }
    return place.value;
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// Replaces the file in one step: the new text goes to a temporary file beside it, which is then
// renamed over it, so a failure part way never leaves half an INI file behind.
bool ReplaceFile(const std::string& path, const std::string& bytes) {
    std::string target = path;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;  // a link to the file stays a link
        std::free(real);
    }
    struct stat status {};
    const bool exists = ::stat(target.c_str(), &status) == 0;

    static std::atomic<unsigned> counter{0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = target + ".tmp-" + std::to_string(::getpid()) + "-" +
                    std::to_string(counter.fetch_add(1));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    exists ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) {
            return false;
        }
    }
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    if (exists) {
        ok = ::fchmod(fd, status.st_mode & 07777) == 0;
    }
    ok = ok && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
    }
    return ok;
}

// Gives a last line without its line break one. A carriage return at its end already reads as the
// first half of a break, so a line feed completes it; another break after it would turn that
// carriage return into part of the line's text.
void EndLastLine(std::string& text, const std::string& lineBreak) {
    if (text.empty() || text.back() == '\n') {
        return;
    }
    text += text.back() == '\r' ? std::string("\n") : lineBreak;
}

bool HoldsLineBreakOrNul(const std::string& text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
}

}  // namespace

std::uint32_t IniProfile::GetPrivateProfileStringA(const std::string& section,
                                                   const std::string& entry,
                                                   const std::string& fallback, char* buffer,
                                                   std::uint32_t size, const std::string& file) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    const std::optional<std::string> found = LookUp(section, entry, file);
    const std::string& text = found ? *found : fallback;
    const std::size_t count = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<std::uint32_t>(count);
}

std::uint32_t IniProfile::GetPrivateProfileIntA(const std::string& section,
                                                const std::string& entry, std::int32_t fallback,
                                                const std::string& file) {
    const std::optional<std::string> found = LookUp(section, entry, file);
    if (!found) {
        return static_cast<std::uint32_t>(fallback);
    }
    std::size_t at = 0;
    bool negative = false;
    if (at < found->size() && ((*found)[at] == '-' || (*found)[at] == '+')) {
        negative = (*found)[at] == '-';
        ++at;
    }
    const std::size_t firstDigit = at;
    // Unsigned arithmetic wraps like the 32-bit answer of the Windows call instead of overflowing.
    std::uint32_t number = 0;
    while (at < found->size() && (*found)[at] >= '0' && (*found)[at] <= '9') {
        number = number * 10u + static_cast<std::uint32_t>((*found)[at] - '0');
        ++at;
    }
    if (at == firstDigit) {
        return static_cast<std::uint32_t>(fallback);
    }
    return negative ? 0u - number : number;
}

bool IniProfile::WritePrivateProfileStringA(const std::string& section, const std::string& entry,
                                            const std::string& value, const std::string& file) {
    // A line break or NUL in any of the three would put lines of the caller's choosing into the
    // file, so such a write is refused outright.
    if (HoldsLineBreakOrNul(section) || HoldsLineBreakOrNul(entry) || HoldsLineBreakOrNul(value)) {
        return false;
    }
    const std::string path = NativePath(file);
    std::string text;
    if (ReadWhole(path, text) == ReadOutcome::Failed) {
        return false;
    }

    const std::size_t firstLineFeed = text.find('\n');
    const std::string lineBreak =
        firstLineFeed != std::string::npos && firstLineFeed > 0 && text[firstLineFeed - 1] == '\r'
            ? "\r\n"
            : "\n";
    const std::string entryLine = entry + "=" + value;

    const std::vector<Line> lines = SplitLines(text);
    const Place place = Find(text, lines, section, entry);
    if (place.entry) {
        const Line& line = lines[*place.entry];
        text.replace(line.start, line.end - line.start, entryLine);
    } else if (place.section) {
        const Line& after = lines[place.lastFilled];
        if (after.terminated) {
            text.insert(after.next, entryLine + lineBreak);
        } else {
            EndLastLine(text, lineBreak);
            text += entryLine;
        }
    } else {
        EndLastLine(text, lineBreak);
        text += "[" + section + "]" + lineBreak + entryLine + lineBreak;
    }
    return ReplaceFile(path, text);
}

}  // namespace host
