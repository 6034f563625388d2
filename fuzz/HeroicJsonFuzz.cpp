// The JSON reader over Heroic's game files (host/posix/HeroicGameConfig.h). Two properties:
// - whatever the text, the reader never fails, and what it finds reads back the same once
//   written again with escapes;
// - any file of game objects and other members, each member's name one of Heroic's words or any
//   text, its value a string, a literal, a list or an object, written compactly or spread over
//   lines with each character of a string as it is or escaped, names the prefix and wine build of
//   its first game that names a prefix, of several members of a name the last winning.
//
// Input: the whole input is the text for the first property; read again as fields, it is the
// file's members, then the choices of how each is written.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "FuzzText.h"
#include "host/posix/HeroicGameConfig.h"

namespace {

using host::wine::HeroicGameWine;

struct JsonValue {
    enum class Kind { String, Literal, List, Object };
    Kind kind = Kind::Literal;
    std::u32string name;             // the name of the member it is the value of
    std::u32string text;             // a string's characters, or a literal's
    std::vector<JsonValue> members;  // an object's, or a list's items
};

const std::vector<std::string> kNames = {
    "winePrefix", "wineVersion", "bin", "type", "name", "autoInstallDxvk", "lib", "Gravix3",
};
const char* const kLiterals[] = {"true", "false", "null", "0", "-12.5e+3", "1700000000"};

JsonValue TakeValue(fuzz::InputReader& input, int depth, std::size_t& budget);

std::vector<JsonValue> TakeMembers(fuzz::InputReader& input, int depth, std::size_t& budget) {
    std::vector<JsonValue> members;
    for (std::size_t count = input.Byte() % 7; count > 0 && budget > 0; --count) {
        --budget;
        const std::uint8_t name = input.Byte();
        std::u32string key = name < 0xC0 ? fuzz::CodePointsOf(kNames[name % kNames.size()])
                                         : fuzz::TakeCodePoints(input, 24);
        members.push_back(TakeValue(input, depth + 1, budget));
        members.back().name = std::move(key);
    }
    return members;
}

JsonValue TakeValue(fuzz::InputReader& input, int depth, std::size_t& budget) {
    JsonValue value;
    const std::uint8_t kind = input.Byte() % 8;
    if (kind < 4) {
        value.kind = JsonValue::Kind::String;
        value.text = fuzz::TakeCodePoints(input, 80);
    } else if (kind < 6 && depth < 4) {
        value.kind = kind == 4 ? JsonValue::Kind::Object : JsonValue::Kind::List;
        value.members = TakeMembers(input, depth, budget);
    } else {
        value.text = fuzz::CodePointsOf(kLiterals[input.Byte() % std::size(kLiterals)]);
    }
    return value;
}

// The last member of `object` named `name`, or none.
const JsonValue* Member(const JsonValue& object, const std::string& name) {
    const auto found = std::find_if(
        object.members.rbegin(), object.members.rend(),
        [&name](const JsonValue& member) { return fuzz::Utf8Of(member.name) == name; });
    return found == object.members.rend() ? nullptr : &*found;
}

std::string StringOf(const JsonValue* value) {
    return value != nullptr && value->kind == JsonValue::Kind::String ? fuzz::Utf8Of(value->text)
                                                                      : "";
}

std::optional<HeroicGameWine> Expected(const JsonValue& file) {
    for (const JsonValue& game : file.members) {
        if (game.kind != JsonValue::Kind::Object) {
            continue;
        }
        HeroicGameWine wine{StringOf(Member(game, "winePrefix")), "", ""};
        if (const JsonValue* version = Member(game, "wineVersion");
            version != nullptr && version->kind == JsonValue::Kind::Object) {
            wine.Bin = StringOf(Member(*version, "bin"));
            wine.Type = StringOf(Member(*version, "type"));
        }
        if (!wine.Prefix.empty()) {
            return wine;
        }
    }
    return std::nullopt;
}

// Writes JSON as Heroic's writer or a hand may: compact or two blanks of indent per level, each
// string's characters as they are or escaped, as the input picks.
class JsonWriter {
public:
    explicit JsonWriter(fuzz::Choices& choices) : m_choices(choices), m_spread(choices.Bit()) {}

    std::string Write(const JsonValue& value, std::size_t depth = 0) {
        switch (value.kind) {
            case JsonValue::Kind::String:
                return String(value.text);
            case JsonValue::Kind::Literal:
                return fuzz::Utf8Of(value.text);
            case JsonValue::Kind::List:
            case JsonValue::Kind::Object:
                break;
        }
        const bool object = value.kind == JsonValue::Kind::Object;
        std::string out = object ? "{" : "[";
        for (std::size_t i = 0; i < value.members.size(); ++i) {
            out += (i > 0 ? "," : "") + Break(depth + 1);
            if (object) {
                out += String(value.members[i].name) + (m_spread ? ": " : ":");
            }
            out += Write(value.members[i], depth + 1);
        }
        return out + (value.members.empty() ? "" : Break(depth)) + (object ? "}" : "]");
    }

private:
    std::string Break(std::size_t depth) const {
        return m_spread ? "\n" + std::string(2 * depth, ' ') : "";
    }

    std::string String(const std::u32string& text) {
        std::string out = "\"";
        for (const char32_t c : text) {
            const bool mustEscape = c < 0x20 || c == '"' || c == '\\';
            if (!mustEscape && !m_choices.Bit()) {
                fuzz::AppendUtf8(out, c);
                continue;
            }
            const char* shortForm = c == '"'    ? "\\\""
                                    : c == '\\' ? "\\\\"
                                    : c == '/'  ? "\\/"
                                    : c == '\b' ? "\\b"
                                    : c == '\f' ? "\\f"
                                    : c == '\n' ? "\\n"
                                    : c == '\r' ? "\\r"
                                    : c == '\t' ? "\\t"
                                                : nullptr;
            if (shortForm != nullptr && m_choices.Bit()) {
                out += shortForm;
            } else if (c < 0x10000) {
                out += "\\u" + fuzz::Hex(c, 4);
            } else {
                const char32_t offset = c - 0x10000;
                out += "\\u" + fuzz::Hex(0xD800 + (offset >> 10), 4) + "\\u" +
                       fuzz::Hex(0xDC00 + (offset & 0x3FF), 4);
            }
        }
        return out + "\"";
    }

    fuzz::Choices& m_choices;
    bool m_spread;
};

// A string's bytes in JSON, only the quote, the backslash and the control characters escaped.
std::string Quoted(const std::string& bytes) {
    std::string out = "\"";
    for (const char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += "\\u" + fuzz::Hex(static_cast<unsigned char>(c), 4);
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void FoundSettingsReadBack(const std::string& text) {
    const std::optional<HeroicGameWine> found = host::wine::HeroicGameWineOf(text);
    if (!found) {
        return;
    }
    // An escape never says more bytes than it takes.
    FUZZ_CHECK(!found->Prefix.empty());
    FUZZ_CHECK(found->Prefix.size() + found->Bin.size() + found->Type.size() <= text.size());
    const std::string again = "{\"g\": {\"winePrefix\": " + Quoted(found->Prefix) +
                              ", \"wineVersion\": {\"bin\": " + Quoted(found->Bin) +
                              ", \"type\": " + Quoted(found->Type) + "}}}";
    FUZZ_CHECK(host::wine::HeroicGameWineOf(again) == found);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FoundSettingsReadBack(std::string(reinterpret_cast<const char*>(data), size));

    fuzz::InputReader input(data, size);
    std::size_t budget = 32;
    JsonValue file;
    file.kind = JsonValue::Kind::Object;
    file.members = TakeMembers(input, 0, budget);
    fuzz::Choices choices(input);
    const std::string text = JsonWriter(choices).Write(file);
    FUZZ_CHECK(host::wine::HeroicGameWineOf(text) == Expected(file));
    return 0;
}
