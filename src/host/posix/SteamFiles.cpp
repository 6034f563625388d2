/*
 * Turns the texts of Steam's files into library folders, candidate Proton folders and an app's
 * manifest. Both readers of Valve data pull tokens from VdfTokens until the end and pair them
 * through one optional key: a text with no key pending becomes the key, and the token after it is
 * its value or opens its block. A depth count tells which block an entry stands in. Broken nesting
 * or a text cut short raises no error; what was read up to there is still used. The Proton search
 * works on plain lines instead and answers views, so the caller's text must outlive them.
 */
#include "host/posix/SteamFiles.h"

#include <algorithm>
#include <optional>

#include "host/AsciiCase.h"

namespace host::wine {

namespace {

enum class TokenKind { Text, Open, Close, End };

struct Token {
    // End is the default, so the empty token that Next() answers at the end of the text stops the
    // readers' loops.
    TokenKind kind = TokenKind::End;
    std::string text;
};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The tokens of a Valve data file, one at a time, so that no list of them is ever made.
class VdfTokens {
public:
    explicit VdfTokens(std::string_view text) : m_text(text) {}

    Token Next() {
        for (;;) {
            while (m_at < m_text.size() && IsSpace(m_text[m_at])) {
                ++m_at;
            }
            if (m_at >= m_text.size()) {
                return {};
            }
            const char c = m_text[m_at];
            // Slashes begin a comment only where a token would start: a//b is one bare text, and a
            // single slash begins a bare text too.
            if (c == '/' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '/') {
                const std::size_t end = m_text.find('\n', m_at);
                m_at = end == std::string_view::npos ? m_text.size() : end + 1;
                continue;
            }
            if (c == '{' || c == '}') {
                ++m_at;
                return {c == '{' ? TokenKind::Open : TokenKind::Close, {}};
            }
            if (c == '"') {
                return {TokenKind::Text, Quoted()};
            }
            const std::size_t start = m_at;
            // Takes at least one character, since spaces, quotes and braces were handled above; so
            // the outer loop always moves on, even past a skipped condition.
            while (m_at < m_text.size() && !IsSpace(m_text[m_at]) && m_text[m_at] != '"' &&
                   m_text[m_at] != '{' && m_text[m_at] != '}') {
                ++m_at;
            }
            // A condition names the systems its entry is meant for; every entry is read.
            if (m_text[start] != '[') {
                return {TokenKind::Text, std::string(m_text.substr(start, m_at - start))};
            }
        }
    }

private:
    // The text from just after an opening quote to the closing one, or to the end of the file.
    std::string Quoted() {
        std::string text;
        for (++m_at; m_at < m_text.size() && m_text[m_at] != '"'; ++m_at) {
            // Only n and t have a meaning of their own; an escaped quote or backslash stands for
            // itself. A backslash that is the text's last character is kept as it is.
            if (m_text[m_at] == '\\' && m_at + 1 < m_text.size()) {
                ++m_at;
                const char e = m_text[m_at];
                text.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
                continue;
            }
            text.push_back(m_text[m_at]);
        }
        // Steps over the closing quote. Where there was none, this leaves m_at one past the size,
        // which Next() still takes as the end.
        ++m_at;
        return text;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

bool IsNumbered(const std::string& key) {
    // The empty text needs its own test, as it holds no character that is not a digit and would
    // otherwise pass.
    return !key.empty() && key.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::vector<std::string> SteamLibraryFolders(std::string_view vdf) {
    std::vector<std::string> folders;
    const auto add = [&folders](std::string folder) {
        if (folder.starts_with("/") &&
            std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(std::move(folder));
        }
    };
    VdfTokens tokens(vdf);
    // Depth 1 is the file's block, whose entries are the libraries; depth 2 an entry's own block.
    std::size_t depth = 0;
    // Set afresh by each block opened at depth 1, so closing a block need not clear it.
    bool inLibrary = false;  // in a numbered entry's block
    std::optional<std::string> key;
    for (Token token = tokens.Next();
         token.kind != TokenKind::End && folders.size() < kMaxSteamLibraries;
         token = tokens.Next()) {
        if (token.kind == TokenKind::Text && !key) {
            key = std::move(token.text);
            continue;
        }
        if (token.kind == TokenKind::Text) {
            // Two forms lead here: "1" "/mnt/games" at depth 1, and "1" { "path" "/mnt/games" },
            // whose path is read at depth 2.
            if ((depth == 1 && IsNumbered(*key)) ||
                (depth == 2 && inLibrary && EqualsIgnoringAsciiCase(*key, "path"))) {
                add(std::move(token.text));
            }
        } else if (token.kind == TokenKind::Open) {
            if (depth == 1) {
                inLibrary = key && IsNumbered(*key);
            }
            ++depth;
        } else if (depth > 0) {
            --depth;
        }
        key.reset();
    }
    return folders;
}

std::vector<std::string_view> ProtonFoldersNamed(std::string_view configInfo) {
    std::vector<std::string_view> folders;
    for (std::size_t start = 0; start < configInfo.size();) {
        std::size_t end = configInfo.find('\n', start);
        if (end == std::string_view::npos) {
            end = configInfo.size();
        }
        const std::string_view line = configInfo.substr(start, end - start);
        // Walks back from the line's end, so the longest folder comes first: "/a/files/b/dist/c"
        // gives "/a/files/b", then "/a". Stopping at 1 keeps the folder from being empty.
        for (std::size_t at = line.size(); line.starts_with("/") && at > 1;) {
            --at;
            if (line.substr(at).starts_with("/files/") || line.substr(at).starts_with("/dist/")) {
                folders.push_back(line.substr(0, at));
            }
        }
        start = end + 1;
    }
    return folders;
}

std::optional<SteamAppManifest> ParseAppManifest(std::string_view acf) {
    SteamAppManifest manifest;
    VdfTokens tokens(acf);
    // Depth 1 is the AppState block, whose plain entries describe the install.
    std::size_t depth = 0;
    std::optional<std::string> key;
    for (Token token = tokens.Next(); token.kind != TokenKind::End; token = tokens.Next()) {
        if (token.kind == TokenKind::Text && !key) {
            key = std::move(token.text);
            continue;
        }
        // The key is set here, as a text without one was taken above. When an entry is repeated,
        // the later value wins.
        if (token.kind == TokenKind::Text && depth == 1) {
            if (EqualsIgnoringAsciiCase(*key, "appid")) {
                manifest.AppId = std::move(token.text);
            } else if (EqualsIgnoringAsciiCase(*key, "installdir")) {
                manifest.InstallDir = std::move(token.text);
            }
        } else if (token.kind == TokenKind::Open) {
            ++depth;
        } else if (token.kind == TokenKind::Close && depth > 0) {
            --depth;
        }
        key.reset();
    }
    const std::string& dir = manifest.InstallDir;
    // Missing entries are still empty here and fail the same tests. A NUL is refused too, since a
    // C call would end the path at it.
    if (!IsNumbered(manifest.AppId) || dir.empty() || dir == "." || dir == ".." ||
        dir.find('/') != std::string::npos || dir.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return manifest;
}

}  // namespace host::wine
