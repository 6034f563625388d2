#include "host/posix/HeroicGameConfig.h"

#include <cstddef>
#include <cstdint>

#include "host/TextEscapes.h"

namespace host::wine {

namespace {

enum class TokenKind { String, Open, OpenList, Close, Colon, Comma, Other, End };

// A token of a JSON text; a string's text is its raw text between the quotes.
struct Token {
    TokenKind kind = TokenKind::End;
    std::string_view text;
};

// The tokens of a JSON text one at a time. A number, a literal or any byte that starts no token
// is an Other token of its own; a string that the text ends in runs to its end.
class JsonTokens {
public:
    explicit JsonTokens(std::string_view text) : m_text(text) {}

    Token Next() {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' ||
                                        m_text[m_at] == '\r' || m_text[m_at] == '\n')) {
            ++m_at;
        }
        if (m_at >= m_text.size()) {
            return {};
        }
        const char c = m_text[m_at++];
        switch (c) {
            case '{':
                return {TokenKind::Open, {}};
            case '[':
                return {TokenKind::OpenList, {}};
            case '}':
            case ']':
                return {TokenKind::Close, {}};
            case ':':
                return {TokenKind::Colon, {}};
            case ',':
                return {TokenKind::Comma, {}};
            case '"': {
                const std::size_t start = m_at;
                while (m_at < m_text.size() && m_text[m_at] != '"') {
                    m_at += m_text[m_at] == '\\' ? 2 : 1;
                }
                m_at = std::min(m_at, m_text.size());
                const std::string_view text = m_text.substr(start, m_at - start);
                ++m_at;
                return {TokenKind::String, text};
            }
            default: {
                const std::size_t start = m_at - 1;
                while (m_at < m_text.size() &&
                       ((m_text[m_at] >= '0' && m_text[m_at] <= '9') ||
                        (m_text[m_at] >= 'a' && m_text[m_at] <= 'z') || m_text[m_at] == '.' ||
                        m_text[m_at] == '+' || m_text[m_at] == '-' || m_text[m_at] == 'E')) {
                    ++m_at;
                }
                return {TokenKind::Other, m_text.substr(start, m_at - start)};
            }
        }
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

// A JSON string's raw text with its escapes read; nothing for an unknown escape.
std::optional<std::string> StringText(std::string_view raw) {
    Utf8Text out;
    for (std::size_t at = 0; at < raw.size(); ++at) {
        if (raw[at] != '\\') {
            out.AddByte(raw[at]);
            continue;
        }
        if (++at >= raw.size()) {
            return std::nullopt;
        }
        const char e = raw[at];
        if (e == '"' || e == '\\' || e == '/') {
            out.AddByte(e);
        } else if (std::string_view("bfnrt").find(e) != std::string_view::npos) {
            out.AddByte(static_cast<char>(ControlEscape(e)));
        } else if (e == 'u') {
            std::uint32_t unit = 0;
            for (int digit = 0; digit < 4; ++digit) {
                if (++at >= raw.size() || HexDigit(raw[at]) < 0) {
                    return std::nullopt;
                }
                unit = unit * 16 + static_cast<std::uint32_t>(HexDigit(raw[at]));
            }
            out.AddUnit(unit);
        } else {
            return std::nullopt;
        }
    }
    return out.Take();
}

}  // namespace

std::optional<HeroicGameWine> HeroicGameWineOf(std::string_view json) {
    // Depth 1 is the file's object, 2 a game's settings, 3 its wineVersion object.
    std::size_t depth = 0;
    bool inGame = false;
    bool inWineVersion = false;
    HeroicGameWine game;
    std::string_view lastString;
    std::optional<std::string> key;  // the member whose value comes next
    const auto is = [&key](std::string_view name) { return key && *key == name; };
    // A member's value that is no object: only a string is a setting's text.
    const auto take = [&](const std::optional<std::string>& text) {
        if (depth == 2 && inGame && is("winePrefix")) {
            game.Prefix = text.value_or("");
        } else if (depth == 2 && inGame && is("wineVersion")) {
            game.Bin.clear();
            game.Type.clear();
        } else if (depth == 3 && inWineVersion && is("bin")) {
            game.Bin = text.value_or("");
        } else if (depth == 3 && inWineVersion && is("type")) {
            game.Type = text.value_or("");
        }
    };
    JsonTokens tokens(json);
    for (Token token = tokens.Next(); token.kind != TokenKind::End; token = tokens.Next()) {
        switch (token.kind) {
            case TokenKind::String:
                if (!key) {
                    lastString = token.text;
                    continue;
                }
                take(StringText(token.text));
                break;
            case TokenKind::Colon:
                key = StringText(lastString);
                lastString = {};
                continue;
            case TokenKind::Open:
            case TokenKind::OpenList:
                if (token.kind == TokenKind::Open && depth == 1) {
                    inGame = true;
                    game = {};
                } else if (token.kind == TokenKind::Open && depth == 2 && inGame &&
                           is("wineVersion")) {
                    inWineVersion = true;
                    game.Bin.clear();
                    game.Type.clear();
                } else {
                    take(std::nullopt);
                }
                ++depth;
                break;
            case TokenKind::Close:
                if (depth > 0) {
                    --depth;
                }
                if (depth == 2) {
                    inWineVersion = false;
                } else if (depth == 1 && inGame) {
                    if (!game.Prefix.empty()) {
                        return game;
                    }
                    inGame = false;
                }
                break;
            case TokenKind::Other:
                take(std::nullopt);
                break;
            default:
                break;
        }
        key.reset();
        lastString = {};
    }
    // A file cut short in a game's settings still names what it names.
    if (inGame && !game.Prefix.empty()) {
        return game;
    }
    return std::nullopt;
}

}  // namespace host::wine
