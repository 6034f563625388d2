// The reader of Wine's registry files (host/WineRegistryFile.h). Properties:
// - whatever the text, the reader never fails, no value it finds holds more bytes than the text,
//   and the values found for several keys in one pass are those found for each key alone;
// - any registry of keys and values, written as Wine writes its files (the keys in Wine's order,
//   names and texts with Wine's escapes, or with escapes of other forms and the bytes beyond ASCII
//   as they are, long hex data carried over lines) and, when the input asks, grown past the size
//   from which the reader searches a file by halving it, gives each value as it was written, its
//   key and name asked for in any case of ASCII letters, and nothing for what it does not hold.
//
// Input: the whole input is the text for the first property; read again as fields, it is whether
// to grow the file, the keys with their values, then the choices of how each is written.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "FuzzText.h"
#include "host/WineRegistryFile.h"

namespace {

using namespace std::string_literals;
using host::WineRegistryValue;

// The forms in which Wine and older Wines write a value's data.
enum class Form { Quoted, StrType, Str, Dword, Hex, HexType, HexText, HexList, kCount };

struct Value {
    std::u32string name;  // "" for the key's default value, written "@"
    Form form = Form::Quoted;
    std::uint32_t type = 1;
    std::u32string text;
    std::vector<std::u32string> list;  // a list of texts' items
    std::string bytes;                 // binary data
    std::uint32_t number = 0;
    bool asWine = false;  // written only as Wine writes it
};

struct Key {
    std::vector<std::u32string> names;
    std::vector<Value> values;
};

std::string Folded(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string PathOf(const Key& key) {
    std::string path;
    for (const std::u32string& name : key.names) {
        path += (path.empty() ? "" : "\\") + fuzz::Utf8Of(name);
    }
    return path;
}

// Text without NUL characters, as a value in UTF-16 hex form ends at its first NUL.
std::u32string WithoutNul(std::u32string text) {
    std::erase(text, U'\0');
    return text;
}

Value TakeValue(fuzz::InputReader& input) {
    Value value;
    value.name = input.Byte() % 4 == 0 ? std::u32string() : fuzz::TakeCodePoints(input, 24);
    value.form = static_cast<Form>(input.Byte() % static_cast<int>(Form::kCount));
    switch (value.form) {
        case Form::Quoted:
        case Form::Str:
            value.type = 1;
            value.text = fuzz::TakeCodePoints(input, 80);
            break;
        case Form::StrType:
            value.type = input.Byte() % 2 == 0 ? 2 : input.Long();
            value.text = fuzz::TakeCodePoints(input, 80);
            break;
        case Form::Dword:
            value.type = 4;
            value.number = input.Long();
            break;
        case Form::Hex:
        case Form::HexType:
            value.type = value.form == Form::Hex ? 3 : input.Long();
            // The text types' hex data is read as UTF-16: those are HexText's.
            if (value.type == 1 || value.type == 2 || value.type == 7) {
                value.type = 8;
            }
            value.bytes = input.Text(90);
            break;
        case Form::HexText:
            value.type = input.Byte() % 2 == 0 ? 1 : 2;
            value.text = WithoutNul(fuzz::TakeCodePoints(input, 60));
            break;
        case Form::HexList:
            value.type = 7;
            value.list.resize(input.Byte() % 4);
            for (std::u32string& item : value.list) {
                item = WithoutNul(fuzz::TakeCodePoints(input, 20));
            }
            break;
        case Form::kCount:
            break;
    }
    return value;
}

// What a read of the value gives: its type and its data, text in UTF-8.
WineRegistryValue Expected(const Value& value) {
    switch (value.form) {
        case Form::Dword: {
            std::string bytes;
            for (int shift = 0; shift < 32; shift += 8) {
                bytes += static_cast<char>(value.number >> shift & 0xFF);
            }
            return {value.type, bytes};
        }
        case Form::Hex:
        case Form::HexType:
            return {value.type, value.bytes};
        case Form::HexList: {
            std::string text;
            for (std::size_t i = 0; i < value.list.size(); ++i) {
                text += (i > 0 ? std::string(1, '\0') : "") + fuzz::Utf8Of(value.list[i]);
            }
            while (!text.empty() && text.back() == '\0') {
                text.pop_back();
            }
            return {7, text};
        }
        default:
            return {value.type, fuzz::Utf8Of(value.text)};
    }
}

// Keys of one to eight names, each key once, its values each once, by names in any case.
std::vector<Key> TakeKeys(fuzz::InputReader& input) {
    std::vector<Key> keys;
    std::vector<std::string> paths;
    for (std::size_t count = input.Byte() % 8; count > 0; --count) {
        Key key;
        key.names.resize(1 + input.Byte() % 8);
        for (std::u32string& name : key.names) {
            // A key's name holds no "\", which parts the path, and no NUL.
            name = fuzz::TakeCodePoints(input, 16);
            std::replace(name.begin(), name.end(), U'\\', U'|');
            std::replace(name.begin(), name.end(), U'\0', U'\1');
            if (name.empty()) {
                name = U"Software";
            }
        }
        std::vector<std::string> names;
        for (std::size_t values = input.Byte() % 4; values > 0; --values) {
            Value value = TakeValue(input);
            const std::string folded = Folded(fuzz::Utf8Of(value.name));
            if (std::find(names.begin(), names.end(), folded) == names.end()) {
                names.push_back(folded);
                key.values.push_back(std::move(value));
            }
        }
        const std::string path = Folded(PathOf(key));
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) {
            paths.push_back(path);
            keys.push_back(std::move(key));
        }
    }
    return keys;
}

// Wine's order of keys: each key before its subkeys, siblings by their names without regard to
// the case of ASCII letters, byte by byte. Where that order and Wine's own differ (beyond ASCII,
// among "[\]^_`"), the reader does not rely on it.
std::vector<Key> InWineOrder(const std::vector<Key>& keys) {
    std::vector<std::pair<std::vector<std::string>, const Key*>> sorted;
    for (const Key& key : keys) {
        std::vector<std::string> names;
        for (const std::u32string& name : key.names) {
            names.push_back(Folded(fuzz::Utf8Of(name)));
        }
        sorted.emplace_back(std::move(names), &key);
    }
    // Strings compare by their bytes as unsigned values, and a path before the longer paths it
    // begins.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Key> ordered;
    for (const auto& entry : sorted) {
        ordered.push_back(*entry.second);
    }
    return ordered;
}

bool IsPrintableAscii(char32_t c) {
    return c >= 0x20 && c < 0x7F;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// Writes a registry file as Wine does, or with the other forms a reader of Wine's files meets.
class RegistryWriter {
public:
    explicit RegistryWriter(fuzz::Choices& choices) : m_choices(choices) {}

    std::string File(const std::vector<Key>& keys) {
        std::string out =
            "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n"
            "#arch=win64\n\n";
        for (const Key& key : keys) {
            out += "[" + KeyPath(key) + "] 1700000000\n#time=1da0c0d0e0f0a0b\n";
            for (const Value& value : key.values) {
                out +=
                    (value.name.empty() ? "@"
                                        : "\"" + Escaped(value.name, '"', !value.asWine) + "\"") +
                    "=" + Data(value) + "\n";
            }
            out += "\n";
        }
        return out;
    }

private:
    // A key's path as its section's header has it. A path all of printable ASCII stands as Wine
    // writes it, which the reader compares byte for byte; any other is read with its escapes.
    std::string KeyPath(const Key& key) {
        const bool plain =
            std::all_of(key.names.begin(), key.names.end(), [](const std::u32string& name) {
                return std::all_of(name.begin(), name.end(), IsPrintableAscii);
            });
        std::string path;
        for (const std::u32string& name : key.names) {
            path += (path.empty() ? "" : "\\\\") + Escaped(name, ']', !plain);
        }
        return path;
    }

    std::string Data(const Value& value) {
        switch (value.form) {
            case Form::Quoted:
                return "\"" + Escaped(value.text, '"', !value.asWine) + "\"";
            case Form::Str:
                return "str:\"" + Escaped(value.text, '"', true) + "\"";
            case Form::StrType:
                return "str(" + fuzz::Hex(value.type, 1) + "):\"" + Escaped(value.text, '"', true) +
                       "\"";
            case Form::Dword:
                return "dword:" + fuzz::Hex(value.number, 8);
            case Form::Hex:
                return "hex:" + HexBytes(value.bytes);
            case Form::HexType:
                return "hex(" + fuzz::Hex(value.type, 1) + "):" + HexBytes(value.bytes);
            case Form::HexText:
                return "hex(" + fuzz::Hex(value.type, 1) +
                       "):" + HexBytes(Utf16(value.text) + "\0\0"s);
            case Form::HexList: {
                std::string bytes;
                for (const std::u32string& item : value.list) {
                    bytes += Utf16(item) + "\0\0"s;
                }
                return "hex(7):" + HexBytes(bytes + "\0\0"s);
            }
            case Form::kCount:
                break;
        }
        return {};
    }

    static std::string Utf16(const std::u32string& text) {
        std::string bytes;
        const auto unit = [&bytes](char32_t u) {
            bytes += static_cast<char>(u & 0xFF);
            bytes += static_cast<char>(u >> 8 & 0xFF);
        };
        for (const char32_t c : text) {
            if (c < 0x10000) {
                unit(c);
            } else {
                unit(0xD800 + ((c - 0x10000) >> 10));
                unit(0xDC00 + ((c - 0x10000) & 0x3FF));
            }
        }
        return bytes;
    }

    // Hex bytes, carried over to the next line, as Wine does past 76 columns, where the input
    // picks.
    std::string HexBytes(const std::string& bytes) {
        std::string out;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            out += fuzz::Hex(static_cast<unsigned char>(bytes[i]), 2);
            if (i + 1 < bytes.size()) {
                out += m_choices.Bit() && m_choices.Bit() ? ",\\\n  " : ",";
            }
        }
        return out;
    }

    // `text` escaped for a quoted text (`end` '"') or a key's name (`end` ']'): the end character,
    // "\" (and in a name "[") escaped; every other character as Wine writes it (printable ASCII
    // as it is, the rest in escapes) or, where `free`, in any form that the reader reads back:
    // an escape letter, an octal or a hex escape of as few digits as the next character allows,
    // a character that stands for itself after "\", or UTF-8 as it is. The forms are chosen from
    // the last character to the first, so that each knows what follows it.
    std::string Escaped(const std::u32string& text, char end, bool free) {
        if (!free && std::all_of(text.begin(), text.end(), IsPrintableAscii)) {
            std::string out;
            for (const char32_t c : text) {
                if (c == static_cast<char32_t>(end) || c == '\\' || (end == ']' && c == '[')) {
                    out += '\\';
                }
                out += static_cast<char>(c);
            }
            return out;
        }
        std::vector<std::string> pieces(text.size());
        char next = end;
        for (std::size_t i = text.size(); i-- > 0;) {
            pieces[i] = Piece(text[i], next, end, free);
            next = pieces[i][0];
        }
        std::string out;
        for (const std::string& piece : pieces) {
            out += piece;
        }
        return out;
    }

    std::string Piece(char32_t c, char next, char end, bool free) {
        if (c == static_cast<char32_t>(end) || c == '\\' || (end == ']' && c == '[')) {
            return std::string("\\") + static_cast<char>(c);
        }
        const std::uint8_t choice = free ? m_choices.Byte() : 0;
        if (IsPrintableAscii(c) && (choice % 6 == 0 || !free)) {
            return std::string(1, static_cast<char>(c));
        }
        // Each control character that has a letter, followed by its letter.
        static constexpr std::string_view kLetters =
            "\aa\bb\x1B"
            "e\ff\nn\rr\tt\vv";
        for (int form = choice % 6;; form = (form + 1) % 6) {
            if (form == 0 && c >= 0x80) {
                // UTF-8 as it is: a hand's edit, read byte for byte.
                std::string utf8;
                fuzz::AppendUtf8(utf8, c);
                return utf8;
            }
            if (form == 1 && c < 0x20) {
                for (std::size_t i = 0; i < kLetters.size(); i += 2) {
                    if (static_cast<char32_t>(static_cast<unsigned char>(kLetters[i])) == c) {
                        return std::string("\\") + kLetters[i + 1];
                    }
                }
            }
            if (form == 2 && c <= 0777) {
                std::string octal;
                for (char32_t rest = c; rest != 0 || octal.empty(); rest /= 8) {
                    octal.insert(octal.begin(), static_cast<char>('0' + rest % 8));
                }
                if (IsOctalDigit(next)) {
                    octal.insert(0, 3 - octal.size(), '0');
                }
                return "\\" + octal;
            }
            if (form == 3 && c < 0x10000) {
                return "\\x" + fuzz::Hex(c, IsHexDigit(next) ? 4 : 1);
            }
            if (form == 4 && c >= 0x10000) {
                const char32_t offset = c - 0x10000;
                return "\\x" + fuzz::Hex(0xD800 + (offset >> 10), 4) + "\\x" +
                       fuzz::Hex(0xDC00 + (offset & 0x3FF), IsHexDigit(next) ? 4 : 1);
            }
            if (form == 5 && IsPrintableAscii(c) &&
                std::string_view("abefnrtvx01234567").find(static_cast<char>(c)) ==
                    std::string_view::npos) {
                return std::string("\\") + static_cast<char>(c);
            }
            if (form == 5 && IsPrintableAscii(c)) {
                return std::string(1, static_cast<char>(c));
            }
        }
    }

    fuzz::Choices& m_choices;
};

// `text` with the ASCII letters' case turned where the input picks.
std::string AnyCase(const std::string& text, fuzz::Choices& choices) {
    std::string turned = text;
    for (char& c : turned) {
        if (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && choices.Bit()) {
            c = static_cast<char>(c ^ 0x20);
        }
    }
    return turned;
}

void AnyTextIsReadSafely(const std::string& text) {
    static const std::vector<std::string> kKeys = {
        "Software\\Wow6432Node\\Norvane\\GRVX3PC",
        "Software\\Norvane\\GRVX3PC",
        "Software\\Classes\\Applications\\play.exe\\shell\\open\\command",
    };
    for (const char* name : {"InstallPath", "", "Version"}) {
        const auto together = host::FindWineRegistryValues(text, kKeys, name);
        FUZZ_CHECK(together.size() == kKeys.size());
        for (std::size_t i = 0; i < kKeys.size(); ++i) {
            FUZZ_CHECK(together[i] == host::FindWineRegistryValue(text, kKeys[i], name));
            FUZZ_CHECK(!together[i] || together[i]->Data.size() <= text.size());
        }
    }
}

// Keys enough to take the file past the size from which the reader searches by halving, each
// with one value, below a key of their own unless the input has taken that.
void Grow(std::vector<Key>& keys) {
    const bool taken = std::any_of(keys.begin(), keys.end(), [](const Key& key) {
        return Folded(PathOf(key)).starts_with("software\\filler\\");
    });
    for (int i = 0; i < 400 && !taken; ++i) {
        Key key;
        const std::string number = std::to_string(10000 + i);
        key.names = {U"Software", U"Filler", fuzz::CodePointsOf("Key" + number)};
        Value value;
        value.name = U"Pad";
        value.asWine = true;
        value.text = fuzz::CodePointsOf(std::string(160, 'p') + number);
        key.values.push_back(value);
        keys.push_back(std::move(key));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AnyTextIsReadSafely(std::string(reinterpret_cast<const char*>(data), size));

    fuzz::InputReader input(data, size);
    const bool grown = input.Byte() % 8 == 0;
    std::vector<Key> keys = TakeKeys(input);
    const std::size_t own = keys.size();
    if (grown) {
        Grow(keys);
    }
    fuzz::Choices choices(input);
    const std::string file = RegistryWriter(choices).File(InWineOrder(keys));
    FUZZ_CHECK(!grown || keys.size() == own || file.size() >= 64 * 1024);

    std::vector<std::string> paths;
    for (std::size_t k = 0; k < keys.size(); k += k < own ? 1 : 37) {
        const std::string path = AnyCase(PathOf(keys[k]), choices);
        paths.push_back(path);
        for (const Value& value : keys[k].values) {
            const std::string name = AnyCase(fuzz::Utf8Of(value.name), choices);
            FUZZ_CHECK(host::FindWineRegistryValue(file, path, name) == Expected(value));
        }
        const bool named = std::any_of(
            keys[k].values.begin(), keys[k].values.end(),
            [](const Value& value) { return Folded(fuzz::Utf8Of(value.name)) == "\x01none"; });
        FUZZ_CHECK(named || !host::FindWineRegistryValue(file, path, "\x01none"));
        // No key's name holds a NUL. Such a path is compared with every header unescaped, so
        // one key is asked for it.
        FUZZ_CHECK(k > 0 || !host::FindWineRegistryValue(file, path + "\\\0missing"s, ""));
    }
    // The search of several keys in one pass finds what each finds alone.
    for (const char* name : {"", "Pad"}) {
        const auto together = host::FindWineRegistryValues(file, paths, name);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            FUZZ_CHECK(together[i] == host::FindWineRegistryValue(file, paths[i], name));
        }
    }
    return 0;
}
