// The INI layer over a file of any contents: every entry written reads back as written, cut to
// what the read's buffer holds, for as long as no later write could have hidden it.
//
// Input: the file's first contents, then requests until the input ends. Each request is a byte
// (even: write, odd: read), a section and an entry, then for a write the value and for a read the
// buffer size.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FuzzInput.h"
#include "ScratchFolder.h"
#include "host/posix/IniProfile.h"

namespace {

constexpr std::size_t kMaxFileLength = 510;
constexpr std::size_t kMaxNameLength = 64;
constexpr std::size_t kMaxValueLength = 400;
constexpr std::size_t kMaxRequests = 24;
// The settings store reads through a buffer of 255 characters.
constexpr std::uint32_t kStoreBufferSize = 255;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string Folded(std::string name) {
    std::size_t first = 0;
    while (first < name.size() && IsBlank(name[first])) {
        ++first;
    }
    std::size_t last = name.size();
    while (last > first && IsBlank(name[last - 1])) {
        --last;
    }
    name = name.substr(first, last - first);
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

// Whether the file can keep this section, entry and value as they are: a line break or a NUL is
// refused; "]" ends a section name and "=" an entry name; a line that starts with "[" is a
// section; an entry's value loses its surrounding blanks and one pair of enclosing quotes.
bool RoundTrips(const std::string& section, const std::string& entry, const std::string& value) {
    const std::string all = section + entry + value;
    if (all.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
        return false;
    }
    if (section.find(']') != std::string::npos || entry.find('=') != std::string::npos) {
        return false;
    }
    const std::string folded = Folded(entry);
    if (!folded.empty() && folded.front() == '[') {
        return false;
    }
    if (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back()))) {
        return false;
    }
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    return !quoted;
}

// Reads through a buffer of `size` characters and checks what the call promises of any read.
std::string Read(host::IniProfile& profile, const std::string& section, const std::string& entry,
                 const std::string& fallback, std::uint32_t size, const std::string& file) {
    std::vector<char> buffer(size + 1, '#');
    const std::uint32_t count =
        profile.GetPrivateProfileStringA(section, entry, fallback, buffer.data(), size, file);
    FUZZ_CHECK(count < size);
    FUZZ_CHECK(buffer[count] == '\0');
    return std::string(buffer.data(), count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = fuzz::ScratchFolder() + "/profile.ini";
    fuzz::InputReader input(data, size);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        const std::string contents = input.Text(kMaxFileLength);
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        if (!out) {
            std::abort();
        }
    }

    host::IniProfile profile;
    // What each section and entry written so far must read back, by their folded names.
    std::map<std::pair<std::string, std::string>, std::string> written;
    const std::string fallback = "\x01missing";

    for (std::size_t request = 0; request < kMaxRequests && !input.AtEnd(); ++request) {
        const bool isWrite = input.Byte() % 2 == 0;
        const std::string section = input.Text(kMaxNameLength);
        const std::string entry = input.Text(kMaxNameLength);
        const auto key = std::make_pair(Folded(section), Folded(entry));
        if (isWrite) {
            const std::string value = input.Text(kMaxValueLength);
            if (!profile.WritePrivateProfileStringA(section, entry, value, file)) {
                continue;
            }
            if (!RoundTrips(section, entry, value)) {
                // Such a line can open a section or shadow an entry where nothing predicts it.
                written.clear();
                continue;
            }
            written[key] = value;
            const std::string read =
                Read(profile, section, entry, fallback, kStoreBufferSize, file);
            FUZZ_CHECK(read == value.substr(0, kStoreBufferSize - 1));
        } else {
            const std::uint32_t bufferSize = 1 + input.Byte() * 2u;
            const std::string read = Read(profile, section, entry, fallback, bufferSize, file);
            const auto it = written.find(key);
            if (it != written.end()) {
                FUZZ_CHECK(read == it->second.substr(0, bufferSize - 1));
            }
        }
    }

    // A later write must not have changed or hidden an entry written before it.
    for (const auto& [key, value] : written) {
        FUZZ_CHECK(Read(profile, key.first, key.second, fallback, kStoreBufferSize, file) ==
                   value.substr(0, kStoreBufferSize - 1));
    }
    return 0;
}
