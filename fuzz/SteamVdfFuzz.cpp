// The readers of Steam's libraryfolders.vdf and config_info (host/posix/SteamFiles.h). Properties:
// - whatever the text, neither reader fails; the libraries are absolute paths, each once, at most
//   kMaxSteamLibraries of them, and read back the same once written again; each Proton folder is
//   an absolute path that stands in the text before "/files/" or "/dist/";
// - any libraryfolders.vdf, its entries numbered libraries in the form of today or the older one
//   among other entries, comments and conditions, each text quoted with escapes or bare, names
//   exactly its libraries' absolute paths, in order, each once;
// - any config_info names, for each line, the Proton folder the line lies in, and the folders of
//   each line do not depend on the lines around it.
//
// Input: the whole input is the text for the first property; read again as fields, it is the
// entries of a libraryfolders.vdf, the lines of a config_info, then the choices of how each entry
// is written.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "FuzzText.h"
#include "host/posix/SteamFiles.h"

namespace {

using host::wine::kMaxSteamLibraries;

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// A library entry of today's form, `"N" { "path" "..." ... }`, of the older form, `"N" "..."`,
// or another entry of the file's block, with text or a block of its own.
struct Entry {
    enum class Kind { Library, OlderLibrary, OtherText, OtherBlock };
    Kind kind = Kind::Library;
    std::string key;   // the number, or another entry's name
    std::string text;  // the path, or another entry's text
    std::string label;
    std::vector<std::pair<std::string, std::string>> apps;  // a library's games, or a block's
};

std::vector<Entry> TakeEntries(fuzz::InputReader& input) {
    std::vector<Entry> entries(input.Byte() % 12);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry& entry = entries[i];
        entry.kind = static_cast<Entry::Kind>(input.Byte() % 4);
        const bool numbered =
            entry.kind == Entry::Kind::Library || entry.kind == Entry::Kind::OlderLibrary;
        entry.key = numbered ? std::to_string(i) : "Time" + input.Text(12);
        // Most paths are absolute, as Steam writes them.
        entry.text = (input.Byte() % 4 != 0 ? "/" : "") + input.Text(60);
        entry.label = input.Text(16);
        entry.apps.resize(input.Byte() % 3);
        for (auto& [id, value] : entry.apps) {
            // A game's number with a value that looks like a path, and "path" itself, deeper than a
            // library's own entries, are no libraries.
            id = input.Byte() % 2 == 0 ? "path" : std::to_string(input.Byte());
            value = "/" + input.Text(20);
        }
    }
    return entries;
}

// Writes a libraryfolders.vdf: blanks, line breaks and comments between texts, each text quoted
// or, where it can be, bare, as the input picks.
class VdfWriter {
public:
    explicit VdfWriter(fuzz::Choices& choices) : m_choices(choices) {}

    std::string File(const std::vector<Entry>& entries) {
        std::string out = Text("libraryfolders") + Gap() + "{";
        for (const Entry& entry : entries) {
            out += Gap() + Text(entry.key) + Gap();
            if (entry.kind == Entry::Kind::OlderLibrary || entry.kind == Entry::Kind::OtherText) {
                out += Text(entry.text) + Condition();
                continue;
            }
            out += "{" + Gap();
            if (entry.kind == Entry::Kind::Library) {
                out += Text(m_choices.Bit() ? "path" : "PATH") + Gap() + Text(entry.text) +
                       Condition() + Gap() + Text("label") + Gap() + Text(entry.label) + Gap();
            }
            out += Text("apps") + Gap() + "{";
            for (const auto& [id, value] : entry.apps) {
                out += Gap() + Text(id) + Gap() + Text(value);
            }
            out += Gap() + "}" + Gap() + "}";
        }
        return out + Gap() + "}\n";
    }

private:
    std::string Text(const std::string& text) {
        const bool bare = !text.empty() && text.front() != '[' && !text.starts_with("//") &&
                          text.find_first_of(" \t\r\n\v\f\"{}") == std::string::npos &&
                          text.find("//") == std::string::npos;
        return bare && m_choices.Bit() ? text : Quoted(text);
    }

    std::string Gap() {
        switch (m_choices.Byte() % 6) {
            case 0:
                return " ";
            case 1:
                return "\n\t\t";
            case 2:
                return "\n// \"0\" { \"path\" \"/commented\" }\n";
            default:
                return "\t\t";
        }
    }

    std::string Condition() { return m_choices.Bit() && m_choices.Bit() ? " [$LINUX]" : ""; }

    fuzz::Choices& m_choices;
};

std::vector<std::string> Libraries(const std::vector<Entry>& entries) {
    std::vector<std::string> libraries;
    for (const Entry& entry : entries) {
        const bool library =
            entry.kind == Entry::Kind::Library || entry.kind == Entry::Kind::OlderLibrary;
        if (library && entry.text.starts_with("/") && libraries.size() < kMaxSteamLibraries &&
            std::find(libraries.begin(), libraries.end(), entry.text) == libraries.end()) {
            libraries.push_back(entry.text);
        }
    }
    return libraries;
}

void AnyTextIsReadSafely(const std::string& text) {
    const std::vector<std::string> libraries = host::wine::SteamLibraryFolders(text);
    FUZZ_CHECK(libraries.size() <= kMaxSteamLibraries);
    std::size_t length = 0;
    std::string again = "\"libraryfolders\" {";
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        FUZZ_CHECK(libraries[i].starts_with("/"));
        FUZZ_CHECK(std::count(libraries.begin(), libraries.end(), libraries[i]) == 1);
        length += libraries[i].size();
        again += " \"" + std::to_string(i) + "\" { \"path\" " + Quoted(libraries[i]) + " }";
    }
    // An escape takes two characters for one.
    FUZZ_CHECK(length <= text.size());
    FUZZ_CHECK(host::wine::SteamLibraryFolders(again + " }") == libraries);

    for (const std::string_view folder : host::wine::ProtonFoldersNamed(text)) {
        FUZZ_CHECK(folder.starts_with("/"));
        FUZZ_CHECK(folder.find('\n') == std::string_view::npos);
        // A view into the text, followed there by one of the two folders' names.
        FUZZ_CHECK(folder.data() >= text.data() &&
                   folder.data() + folder.size() <= text.data() + text.size());
        const std::string_view after = std::string_view(text).substr(
            static_cast<std::size_t>(folder.data() + folder.size() - text.data()));
        FUZZ_CHECK(after.starts_with("/files/") || after.starts_with("/dist/"));
    }
}

// A config_info: a version line, then lines of paths into Proton folders, which may hold "/files/"
// and "/dist/" of their own. Each line's folder is among those named for it, and a line's folders
// do not depend on the lines around it.
void ConfigInfoNamesItsFolders(fuzz::InputReader& input) {
    std::string version = input.Text(12);
    std::erase(version, '/');
    std::string configInfo = version + "\n";
    std::vector<std::string> named;
    std::vector<std::string> lines;
    for (std::size_t count = input.Byte() % 5; count > 0; --count) {
        std::string folder = "/" + input.Text(40);
        std::string rest = input.Text(20);
        std::erase(folder, '\n');
        std::erase(rest, '\n');
        const char* layout = input.Byte() % 2 == 0 ? "/files/" : "/dist/";
        lines.push_back(folder + layout + rest);
        const std::vector<std::string_view> own = host::wine::ProtonFoldersNamed(lines.back());
        FUZZ_CHECK(std::find(own.begin(), own.end(), folder) != own.end());
        named.insert(named.end(), own.begin(), own.end());
    }
    for (const std::string& line : lines) {
        configInfo += line + "\n";
    }
    const std::vector<std::string_view> all = host::wine::ProtonFoldersNamed(configInfo);
    FUZZ_CHECK(std::equal(all.begin(), all.end(), named.begin(), named.end()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AnyTextIsReadSafely(std::string(reinterpret_cast<const char*>(data), size));

    fuzz::InputReader input(data, size);
    const std::vector<Entry> entries = TakeEntries(input);
    ConfigInfoNamesItsFolders(input);
    fuzz::Choices choices(input);
    FUZZ_CHECK(host::wine::SteamLibraryFolders(VdfWriter(choices).File(entries)) ==
               Libraries(entries));
    return 0;
}
