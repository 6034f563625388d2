/*
 * Checks host::wine::YamlScalarOf, which looks up one value in a YAML text by section and name.
 * The first test is about finding the right key among nested, repeated, commented and listed ones;
 * the second is about turning the written form of a value into its text, with quotes, escapes and
 * folded lines. Both run the same kind of table through the same call, with the row's label in the
 * trace.
 */
#include "host/posix/LauncherYaml.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A Lutris game file as Lutris writes it: keys in order, two spaces of indent, lists at their
// key's indent, an empty mapping in braces.
const std::string kLutrisGame = R"(game:
  args: -windowed
  exe: /home/player/Games/gravix-3/drive_c/Games/GRVX3/vantor3.exe
  prefix: /home/player/Games/gravix-3
game_slug: gravix-3
name: Gravix 3
requires: null
runner: wine
script:
  files:
  - setup: N/A:Select the setup file
  installer:
  - task:
      arch: win64
      name: create_prefix
      prefix: $GAMEDIR
slug: gravix-3
system: {}
version: Installer
wine:
  version: lutris-7.2-2-x86_64
year: 1999
)";

struct Case {
    const char* label;
    std::string text;
    // An empty section means the top level of the file.
    const char* section;
    const char* name;
    // No value and an empty value differ: "Runner:" gives none, while "Runner: ''" gives an empty
    // string.
    std::optional<std::string> value;
};

// A repeated section replaces the earlier one as a whole. With two game sections of which only the
// first has a prefix, the answer is no value, not the first one's. Keys count only at the
// section's own indent, so the prefix under script's task is not found.
TEST(LauncherYamlTest, AValueIsFoundByItsSectionAndName) {
    const Case cases[] = {
        {"a game's prefix", kLutrisGame, "game", "prefix", "/home/player/Games/gravix-3"},
        {"its wine build", kLutrisGame, "wine", "version", "lutris-7.2-2-x86_64"},
        {"a top-level value", kLutrisGame, "", "runner", "wine"},
        {"a top-level key is no section's", kLutrisGame, "", "prefix", std::nullopt},
        {"a key deeper than the section's own", kLutrisGame, "script", "prefix", std::nullopt},
        {"a section whose value is on its line", kLutrisGame, "system", "prefix", std::nullopt},
        {"a bottle's runner",
         "Arch: win64\nCustom_Path: false\nDLLOverrides: {}\nName: Games\n"
         "Parameters:\n    Runner: inner\n    dxvk: true\nRunner: soda-7.0-9\nVersioning: false\n",
         "", "Runner", "soda-7.0-9"},
        {"the last of two keys", "Runner: a\nRunner: b\n", "", "Runner", "b"},
        {"the last of two sections", "game:\n  prefix: /a\ngame:\n  exe: x\n", "game", "prefix",
         std::nullopt},
        {"a comment, a BOM and CR LF line ends",
         "\xEF\xBB\xBFgame:\r\n  # prefix: /old\r\n  prefix: /new # by hand\r\n", "game", "prefix",
         "/new"},
        {"a list entry's key", "game:\n  args:\n  - prefix: /in/list\n  prefix: /p\n", "game",
         "prefix", "/p"},
        {"a section that is a list", "game:\n- prefix: /in/list\n", "game", "prefix", std::nullopt},
        {"an empty value", "Runner:\n", "", "Runner", std::nullopt},
        {"an empty quoted value", "Runner: ''\n", "", "Runner", ""},
        {"a block scalar", "game:\n  prefix: |\n    /p\n", "game", "prefix", std::nullopt},
        {"a line indented with a tab", "game:\n\tprefix: /p\n", "game", "prefix", std::nullopt},
        {"no text", "", "", "Runner", std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        EXPECT_EQ(host::wine::YamlScalarOf(test.text, test.section, test.name), test.value);
    }
}

// The forms in which Lutris's writer puts a path that is long or holds what a plain value cannot:
// in quotes, with escapes for every character beyond ASCII, folded over lines beyond 80 columns.
TEST(LauncherYamlTest, AValueIsReadAsYamlReadsIt) {
    // The key stands two spaces in, so the continuation lines in the rows, indented by four, are
    // deeper than it and still belong to the value.
    const auto prefix = [](const std::string& value) { return "game:\n  prefix: " + value + "\n"; };
    // Folding turns a single line break into one space and drops the blanks around it; each empty
    // line after a break becomes a line feed instead. So "/a", "b", an empty line and "c" read as
    // "/a b\nc", and two empty lines give two line feeds. A backslash at the end of a
    // double-quoted line joins without a space, which is why blanks wanted there are written
    // before it or escaped on the next line. A comment ends a plain value, so the d after it is
    // not added.
    const Case cases[] = {
        {"single quotes", prefix("'/home/p/It''s: #1'"), "game", "prefix", "/home/p/It's: #1"},
        {"double quotes with escapes", prefix(R"("/home/J\xF6rg/\u00e9t\xE9 \U0001F3AE\\\"\t")"),
         "game", "prefix", "/home/J\xC3\xB6rg/\xC3\xA9t\xC3\xA9 \xF0\x9F\x8E\xAE\\\"\t"},
        {"double quotes folded with escaped breaks",
         prefix("\"/home/p/Games/a long\\\n    \\ name \\\n    with\\ \\\n    spaces\""), "game",
         "prefix", "/home/p/Games/a long name with spaces"},
        {"double quotes folded at blanks", prefix("\"/a  \n    b\n\n    c\""), "game", "prefix",
         "/a b\nc"},
        {"single quotes folded", prefix("'/a\n    b\n\n\n    c '"), "game", "prefix", "/a b\n\nc "},
        {"a plain value folded", prefix("/home/p/Games/a long\n    name with\n\n    spaces"),
         "game", "prefix", "/home/p/Games/a long name with\nspaces"},
        {"a plain value ended by a comment", prefix("/a\n    b # c\n    d"), "game", "prefix",
         "/a b"},
        {"another key's quoted lines are no key",
         "game:\n  exe: \"x\n  prefix: /wrong\"\n  name: 'y\n  prefix: /wrong'\n", "game", "prefix",
         std::nullopt},
        {"an unknown escape", prefix(R"("/a\qb")"), "game", "prefix", std::nullopt},
        {"a quote left open", prefix("'/a"), "game", "prefix", std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        EXPECT_EQ(host::wine::YamlScalarOf(test.text, test.section, test.name), test.value);
    }
}

}  // namespace
