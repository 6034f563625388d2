#pragma once

// What the fuzz targets of the launchers' YAML reader share (host/posix/LauncherYaml.h), which
// differ in the words of their launcher's files and in the values they look up. Two properties:
// - whatever the text, the reader never fails, and a value it finds reads back the same once
//   written in double quotes;
// - any document, a mapping whose keys are the launcher's words or any text, written in block
//   form as a launcher's writer may write it (each scalar plain where YAML allows it, in single
//   quotes or in double quotes with escapes, folded over lines, comments and empty lines
//   between), gives each value looked up exactly as YAML reads it.
//
// Input: the whole input is the text for the first property; read again as fields, it is the
// document's indent, its entries, then the choices of how each is written.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "FuzzText.h"
#include "host/posix/LauncherYaml.h"

namespace fuzz {

struct YamlNode {
    enum class Kind { Scalar, Mapping, EmptyMapping, Sequence };
    std::u32string key;  // none for a sequence's item
    Kind kind = Kind::Scalar;
    std::u32string scalar;
    std::vector<YamlNode> children;  // a mapping's entries, or a sequence's items
};

// A mapping of a few entries, each key one of `words` or any text, the same key now and then more
// than once. `budget` bounds the entries of the whole document.
inline std::vector<YamlNode> TakeYamlMapping(InputReader& input,
                                             const std::vector<std::string>& words, int depth,
                                             std::size_t& budget) {
    std::vector<YamlNode> entries(input.Byte() % 7);
    for (YamlNode& entry : entries) {
        if (budget == 0) {
            entries.resize(static_cast<std::size_t>(&entry - entries.data()));
            break;
        }
        --budget;
        const std::uint8_t keyChoice = input.Byte();
        entry.key = keyChoice < 0xC0 ? CodePointsOf(words[keyChoice % words.size()])
                                     : TakeCodePoints(input, 24);
        const std::uint8_t kind = input.Byte() % 8;
        if (kind < 4) {
            entry.scalar = TakeCodePoints(input, 80);
        } else if (kind < 6 && depth < 3) {
            entry.kind = YamlNode::Kind::Mapping;
            entry.children = TakeYamlMapping(input, words, depth + 1, budget);
        } else if (kind == 7 && depth < 3) {
            entry.kind = YamlNode::Kind::Sequence;
            entry.children.resize(input.Byte() % 4);
            for (YamlNode& item : entry.children) {
                if (input.Byte() % 2 == 0) {
                    item.scalar = TakeCodePoints(input, 40);
                } else {
                    item.kind = YamlNode::Kind::Mapping;
                    item.children = TakeYamlMapping(input, words, depth + 1, budget);
                }
            }
        } else {
            entry.kind = YamlNode::Kind::EmptyMapping;
        }
        if (entry.kind == YamlNode::Kind::Mapping && entry.children.empty()) {
            entry.kind = YamlNode::Kind::EmptyMapping;
        }
    }
    return entries;
}

// The scalar at `name` in the mapping of the top-level key `section` (at the top level when
// `section` is empty), the last of several keys of a name winning, as YAML reads it.
inline std::optional<std::string> YamlScalarAt(const std::vector<YamlNode>& document,
                                               const std::string& section,
                                               const std::string& name) {
    const auto last = [](const std::vector<YamlNode>& mapping,
                         const std::string& key) -> const YamlNode* {
        const auto found =
            std::find_if(mapping.rbegin(), mapping.rend(),
                         [&key](const YamlNode& entry) { return Utf8Of(entry.key) == key; });
        return found == mapping.rend() ? nullptr : &*found;
    };
    const YamlNode* holder = nullptr;
    if (!section.empty()) {
        holder = last(document, section);
        if (holder == nullptr || holder->kind != YamlNode::Kind::Mapping) {
            return std::nullopt;
        }
    }
    const YamlNode* entry = last(holder != nullptr ? holder->children : document, name);
    if (entry == nullptr || entry->kind != YamlNode::Kind::Scalar) {
        return std::nullopt;
    }
    return Utf8Of(entry->scalar);
}

// Whether YAML takes the character as it is within a scalar, as the launchers' writers leave it.
inline bool IsPrintable(char32_t c) {
    return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F) && c != 0x2028 && c != 0x2029 &&
           c != 0xFEFF;
}

// Whether a plain scalar says `text`: it starts with no indicator, holds only printable
// characters, no blank at either end, no ": " and no " #", and does not end in ":".
inline bool PlainCanSay(const std::u32string& text) {
    if (text.empty() || std::u32string_view(U"-?:,[]{}#&*!|>'\"%@`").find(text.front()) !=
                            std::u32string_view::npos) {
        return false;
    }
    if (!std::all_of(text.begin(), text.end(), IsPrintable) || text.front() == ' ' ||
        text.back() == ' ' || text.back() == ':') {
        return false;
    }
    return text.find(U": ") == std::u32string::npos && text.find(U" #") == std::u32string::npos;
}

// Whether single quotes say `text`: printable characters and line feeds, no blank beside a line
// feed (the blanks around a line break are folded away).
inline bool SingleQuotesCanSay(const std::u32string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            if ((i > 0 && text[i - 1] == ' ') || (i + 1 < text.size() && text[i + 1] == ' ')) {
                return false;
            }
        } else if (!IsPrintable(text[i])) {
            return false;
        }
    }
    return true;
}

// Writes a YAML document in block form, its scalars' styles, folds, escapes, comments and empty
// lines as the input chooses, with `step` blanks of indent per level.
class YamlWriter {
public:
    YamlWriter(Choices& choices, std::size_t step) : m_choices(choices), m_step(step) {}

    std::string Document(const std::vector<YamlNode>& mapping) {
        m_out.clear();
        Mapping(mapping, 0, false);
        return m_out;
    }

    // A scalar in double quotes, its bytes as they are but for the quote, the backslash and the
    // control characters, which are escaped: what a reader gave back reads back the same.
    static std::string DoubleQuotedBytes(const std::string& bytes) {
        std::string out = "\"";
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (byte < 0x20 || byte == 0x7F) {
                out += "\\x" + Hex(byte, 2);
            } else {
                out += c;
            }
        }
        return out + "\"";
    }

private:
    void Mapping(const std::vector<YamlNode>& entries, std::size_t indent, bool firstInline) {
        for (const YamlNode& entry : entries) {
            if (!firstInline) {
                Gap(indent);
                m_out.append(indent, ' ');
            }
            firstInline = false;
            m_out += Key(entry.key) + ":";
            Value(entry, indent);
        }
    }

    // An empty line or a comment, now and then, between entries.
    void Gap(std::size_t indent) {
        if (!m_choices.Bit()) {
            return;
        }
        m_out += m_choices.Bit() ? "\n" : std::string(indent, ' ') + "# a comment: \"x\n";
    }

    void Value(const YamlNode& entry, std::size_t keyIndent) {
        switch (entry.kind) {
            case YamlNode::Kind::Scalar:
                m_out += " " + Scalar(entry.scalar, keyIndent + m_step);
                m_out += m_choices.Bit() ? " # said: 'so'\n" : "\n";
                break;
            case YamlNode::Kind::EmptyMapping:
                m_out += " {}\n";
                break;
            case YamlNode::Kind::Mapping:
                m_out += "\n";
                Mapping(entry.children, keyIndent + m_step, false);
                break;
            case YamlNode::Kind::Sequence:
                // As the launchers write a list: its dashes at its key's indent.
                m_out += "\n";
                for (const YamlNode& item : entry.children) {
                    m_out.append(keyIndent, ' ');
                    m_out += "- ";
                    if (item.kind == YamlNode::Kind::Scalar) {
                        m_out += Scalar(item.scalar, keyIndent + m_step) + "\n";
                    } else if (item.children.empty()) {
                        m_out += "{}\n";
                    } else {
                        Mapping(item.children, keyIndent + 2, true);
                    }
                }
                break;
        }
    }

    std::string Key(const std::u32string& key) {
        return PlainCanSay(key) && !m_choices.Bit() ? Utf8Of(key) : DoubleQuoted(key, 0, false);
    }

    // A scalar whose lines after the first are indented by `indent`.
    std::string Scalar(const std::u32string& text, std::size_t indent) {
        const std::uint8_t style = m_choices.Byte() % 3;
        if (style == 0 && PlainCanSay(text)) {
            return Folded(text, indent, "", "");
        }
        if (style <= 1 && SingleQuotesCanSay(text)) {
            return Folded(text, indent, "'", "'");
        }
        return DoubleQuoted(text, indent, true);
    }

    // Whether a line break may stand for the blank at `at`: one blank between two characters that
    // are neither blanks nor line feeds, which YAML folds back into that blank.
    static bool Foldable(const std::u32string& text, std::size_t at) {
        const auto solid = [](char32_t c) { return c != ' ' && c != '\t' && c != '\n'; };
        return text[at] == ' ' && at > 0 && at + 1 < text.size() && solid(text[at - 1]) &&
               solid(text[at + 1]);
    }

    // A plain or single-quoted scalar, folded at blanks the input picks. In single quotes a quote
    // is doubled, and each line feed takes one line break more than it stands for.
    std::string Folded(const std::u32string& text, std::size_t indent, const char* open,
                       const char* close) {
        std::string out = open;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (Foldable(text, i) && m_choices.Bit()) {
                out += "\n" + std::string(indent, ' ');
            } else if (text[i] == '\n') {
                std::size_t feeds = 0;
                for (; i < text.size() && text[i] == '\n'; ++i) {
                    ++feeds;
                }
                --i;
                out += std::string(feeds + 1, '\n') + std::string(indent, ' ');
            } else if (text[i] == '\'' && *open == '\'') {
                out += "''";
            } else {
                AppendUtf8(out, text[i]);
            }
        }
        return out + close;
    }

    // A scalar in double quotes: each character as it is or in one of the escapes that can say
    // it, as the input picks (every character that is not printable escaped), folded with escaped
    // or plain line breaks where `fold` allows.
    std::string DoubleQuoted(const std::u32string& text, std::size_t indent, bool fold) {
        std::string out = "\"";
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char32_t c = text[i];
            bool afterBreak = false;
            if (fold && i > 0 && m_choices.Bit() && m_choices.Bit()) {
                out += "\\\n" + std::string(indent, ' ');
                afterBreak = true;
            } else if (fold && Foldable(text, i) && m_choices.Bit()) {
                out += "\n" + std::string(indent, ' ');
                continue;
            }
            // Blanks just after a line break are folded away unless escaped.
            const bool mustEscape =
                !IsPrintable(c) || c == '"' || c == '\\' || (afterBreak && c == ' ');
            if (!mustEscape && !m_choices.Bit()) {
                AppendUtf8(out, c);
                continue;
            }
            out += Escape(c, m_choices.Byte());
        }
        return out + "\"";
    }

    // One of the escapes for `c`, the first from `choice` on that can say it.
    static std::string Escape(char32_t c, std::uint8_t choice) {
        struct Short {
            char32_t point;
            char letter;
        };
        static constexpr Short kShort[] = {
            {0, '0'},     {7, 'a'},    {8, 'b'},    {9, 't'},      {10, 'n'},     {11, 'v'},
            {12, 'f'},    {13, 'r'},   {27, 'e'},   {' ', ' '},    {'"', '"'},    {'/', '/'},
            {'\\', '\\'}, {0x85, 'N'}, {0xA0, '_'}, {0x2028, 'L'}, {0x2029, 'P'},
        };
        for (int form = choice % 4;; form = (form + 1) % 4) {
            if (form == 0) {
                for (const Short& escape : kShort) {
                    if (escape.point == c) {
                        return std::string("\\") + escape.letter;
                    }
                }
            } else if (form == 1 && c <= 0xFF) {
                return "\\x" + Hex(c, 2);
            } else if (form == 2 && c <= 0xFFFF) {
                return "\\u" + Hex(c, 4);
            } else if (form == 3) {
                return "\\U" + Hex(c, 8);
            }
        }
    }

    Choices& m_choices;
    std::size_t m_step;
    std::string m_out;
};

// A value to look up: its section ("" for the top level) and its key.
struct YamlLookUp {
    const char* section;
    const char* name;
};

// The two properties over one input: `words` are the launcher's own keys, `lookUps` the values
// its files are read for.
inline void CheckYamlReader(const std::uint8_t* data, std::size_t size,
                            const std::vector<std::string>& words,
                            const std::vector<YamlLookUp>& lookUps) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const YamlLookUp& lookUp : lookUps) {
        const std::optional<std::string> value =
            host::wine::YamlScalarOf(text, lookUp.section, lookUp.name);
        if (!value) {
            continue;
        }
        // An escape says at most three bytes in two characters ("\L").
        FUZZ_CHECK(value->size() <= 2 * text.size());
        const std::string line =
            std::string(lookUp.name) + ": " + YamlWriter::DoubleQuotedBytes(*value) + "\n";
        const std::string again =
            *lookUp.section == '\0' ? line : std::string(lookUp.section) + ":\n  " + line;
        FUZZ_CHECK(host::wine::YamlScalarOf(again, lookUp.section, lookUp.name) == value);
    }

    InputReader input(data, size);
    const std::size_t step = 1 + input.Byte() % 4;
    std::size_t budget = 24;
    const std::vector<YamlNode> document = TakeYamlMapping(input, words, 0, budget);
    Choices choices(input);
    const std::string written = YamlWriter(choices, step).Document(document);
    for (const YamlLookUp& lookUp : lookUps) {
        FUZZ_CHECK(host::wine::YamlScalarOf(written, lookUp.section, lookUp.name) ==
                   YamlScalarAt(document, lookUp.section, lookUp.name));
    }
}

}  // namespace fuzz
