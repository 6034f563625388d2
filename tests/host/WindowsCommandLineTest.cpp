#include "host/WindowsCommandLine.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

struct SplitCase {
    std::string line;
    Words words;
};

TEST(SplitCommandLineTest, SplitsByTheWindowsRules) {
    const SplitCase cases[] = {
        // Quoted paths with blanks, as the tool's own command lines hold them.
        {R"("C:\Program Files\x\a.exe" "%1")", {R"(C:\Program Files\x\a.exe)", "%1"}},
        {R"(notepad.exe "C:\My Tools\readme.txt")", {"notepad.exe", R"(C:\My Tools\readme.txt)"}},
        {R"(C:\Games\GRVX3\vantor3.exe)", {R"(C:\Games\GRVX3\vantor3.exe)"}},
        // Blanks, tabs, empty lines.
        {"", {}},
        {" \t  ", {}},
        {"  prog   a \t b  ", {"prog", "a", "b"}},
        {"prog\ta\t\"b\tc\"", {"prog", "a", "b\tc"}},
        // Empty quoted arguments and doubled quotes.
        {R"(prog "" "")", {"prog", "", ""}},
        {R"(prog a""b)", {"prog", "ab"}},
        {R"(prog "a""b")", {"prog", "a\"b"}},
        {R"(prog """")", {"prog", "\""}},
        {R"(prog a"b c"d e)", {"prog", "ab cd", "e"}},
        {R"(prog "a b)", {"prog", "a b"}},
        // Backslashes in arguments: literal unless a quote follows them.
        {R"(prog a\\b c\d)", {"prog", R"(a\\b)", R"(c\d)"}},
        {R"(prog a\"b)", {"prog", "a\"b"}},
        {R"(prog a\\"b c")", {"prog", R"(a\b c)"}},
        {R"(prog a\\\"b)", {"prog", R"(a\"b)"}},
        {R"(prog "C:\dir\\" next)", {"prog", R"(C:\dir\)", "next"}},
        {R"(prog "C:\dir\" next)", {"prog", R"(C:\dir" next)"}},
        {R"(prog trailing\)", {"prog", R"(trailing\)"}},
        {R"(prog \\\\)", {"prog", R"(\\\\)"}},
        // The program word: quotes toggle, backslashes never escape.
        {R"("C:\a b"\c.exe x)", {R"(C:\a b\c.exe)", "x"}},
        {R"(C:\dir\"x y" z)", {R"(C:\dir\x y)", "z"}},
        {R"("prog"arg x)", {"progarg", "x"}},
        {R"("" a)", {"", "a"}},
        // Line breaks and non-ASCII bytes are ordinary characters.
        {"prog a\nb \"c\r\nd\"", {"prog", "a\nb", "c\r\nd"}},
        {"pr\nog x", {"pr\nog", "x"}},
        {"prog \"\xE9t\xE9 d'\xFF\" \xC3\xA9", {"prog", "\xE9t\xE9 d'\xFF", "\xC3\xA9"}},
    };
    for (const SplitCase& test : cases) {
        EXPECT_EQ(host::SplitCommandLine(test.line), test.words) << test.line;
    }
}

struct WholeCase {
    std::string line;
    Words wholeTexts;
    Words words;
};

TEST(SplitCommandLineTest, KeepsTheToolsPathsWhole) {
    const WholeCase cases[] = {
        {R"(notepad.exe "/tmp/a"b.txt")", {"/tmp/a\"b.txt"}, {"notepad.exe", "/tmp/a\"b.txt"}},
        {R"(prog "C:\dir\" x)", {R"(C:\dir\)"}, {"prog", R"(C:\dir\)", "x"}},
        {R"(prog "a" "b")", {R"(a" "b)"}, {"prog", R"(a" "b)"}},
        {R"(prog --file="/x y.mus" z)", {"/x y.mus"}, {"prog", "--file=/x y.mus", "z"}},
        {"prog /x y.mus", {"/x y.mus"}, {"prog", "/x y.mus"}},
        {"prog /a b", {"/a", "/a b"}, {"prog", "/a b"}},
        // The program itself, quoted or bare.
        {"/home/u/My Games/g.exe", {"/home/u/My Games/g.exe"}, {"/home/u/My Games/g.exe"}},
        {R"("/a"b/g.exe" "/m.mus")", {"/a\"b/g.exe", "/m.mus"}, {"/a\"b/g.exe", "/m.mus"}},
        // Only the whole path counts: a longer word is read by the usual rules.
        {R"(prog "/x y.mus.bak")", {"/x y.mus"}, {"prog", "/x y.mus.bak"}},
        {"prog /x y.musz", {"/x y.mus"}, {"prog", "/x", "y.musz"}},
        {R"(prog \"/x y.mus")", {"/x y.mus"}, {"prog", "\"/x", "y.mus"}},
        {R"(prog "a")", {""}, {"prog", "a"}},
        // A path with a quote in it is kept whole only between quotes; bare, it would take the
        // quoted program, or a word and the quote that opens the path, for itself.
        {R"("C:\p.exe" /add ""C:\p.exe" /add")",
         {R"("C:\p.exe" /add)"},
         {R"(C:\p.exe)", "/add", R"("C:\p.exe" /add)"}},
        {R"(prog /add "/add "/add")", {R"(/add "/add)"}, {"prog", "/add", R"(/add "/add)"}},
    };
    for (const WholeCase& test : cases) {
        EXPECT_EQ(host::SplitCommandLine(test.line, test.wholeTexts), test.words) << test.line;
    }
}

struct OverBlanksCase {
    std::string line;
    std::set<std::string> files;
    std::string program;
    std::string arguments;
};

TEST(ExtendOverBlanksTest, TheShortestTextUpToABlankThatNamesAFileIsTheProgram) {
    const std::string game = R"(C:\My Games\GRVX3\vantor3.exe)";
    const std::string gone = R"(C:\My Games\gone.exe)";
    const OverBlanksCase cases[] = {
        {game, {game}, game, ""},
        {"  " + game + " -window", {game}, game, " -window"},
        {game + "\t\"a b\"", {game}, game, "\t\"a b\""},
        // Shortest first, the first word included.
        {R"(C:\a b c d)", {R"(C:\a b)", R"(C:\a b c)"}, R"(C:\a b)", " c d"},
        {R"(C:\My Games\g.exe)", {R"(C:\My)"}, R"(C:\My)", R"( Games\g.exe)"},
        // A text ends before a run of blanks, never inside it.
        {R"(C:\a  b x)", {R"(C:\a )", R"(C:\a  b)"}, R"(C:\a  b)", " x"},
        // None names a file: the longest text, blanks at the end left to the arguments.
        {gone, {}, gone, ""},
        {gone + " -window", {}, gone + " -window", ""},
        {gone + "  ", {}, gone, "  "},
        // Only the text before a quote is read on, and a text ends before a blank there.
        {gone + " \"%1\"", {}, gone, " \"%1\""},
        {R"(C:\a b"c")", {R"(C:\a b)"}, R"(C:\a)", R"( b"c")"},
        // A quoted program is read as quoted.
        {"\"" + game + "\" x", {R"(C:\My)"}, game, " x"},
    };
    for (const OverBlanksCase& test : cases) {
        const host::ProgramWord word = host::ReadProgramWord(test.line);
        const host::ProgramWord program = host::ExtendOverBlanks(
            test.line, word,
            [&test](const std::string& path) { return test.files.count(path) == 1; });
        EXPECT_EQ(program.text, test.program) << test.line;
        EXPECT_EQ(test.line.substr(program.end), test.arguments) << test.line;
    }
}

TEST(JoinCommandLineTest, TheLineReadsBackAsTheWords) {
    struct Case {
        Words words;
        Words wholeTexts;
        std::string line;  // the line expected, where its form matters
    };
    const Case cases[] = {
        {{"/usr/bin/player", "--play", "/m/orbit.mus"},
         {},
         R"("/usr/bin/player" --play /m/orbit.mus)"},
        {{"/usr/bin/player", "/m/orbit.mus"},
         {"/m/orbit.mus"},
         R"("/usr/bin/player" "/m/orbit.mus")"},
        {{"/opt/My Player/p", "a b", "", "tab\there"}, {}, ""},
        // Backslashes double only before a quote, the closing one included.
        {{"p", R"(a\\b)", R"(c\)", R"(q"t)", R"(x\"y)", R"(\\)"}, {}, ""},
        {{"p", R"(C:\My Music\)", R"(a \"b)", R"(c\\ d)", "x"},
         {},
         R"("p" "C:\My Music\\" "a \\\"b" "c\\ d" x)"},
        // The tool's paths stay as they are, whatever they hold.
        {{"p", "/m/a\"b c.mus"}, {"/m/a\"b c.mus"}, "\"p\" \"/m/a\"b c.mus\""},
        {{"p", R"(/m/dir\)", "x"}, {R"(/m/dir\)"}, ""},
        {{"p", "--file=/m/a b.mus"}, {"/m/a b.mus"}, ""},
        // Words that a bare form would run on into a tool's path are quoted.
        {{"p", "/x", "y.mus"}, {"/x y.mus"}, ""},
    };
    for (const Case& c : cases) {
        const std::string line = host::JoinCommandLine(c.words, c.wholeTexts);
        SCOPED_TRACE(line);
        EXPECT_EQ(host::SplitCommandLine(line, c.wholeTexts), c.words);
        if (!c.line.empty()) {
            EXPECT_EQ(line, c.line);
        }
    }
}

TEST(JoinCommandLineTest, WordsNoLineCanCarryGiveNone) {
    EXPECT_EQ(host::JoinCommandLine({}), "");
    EXPECT_EQ(host::JoinCommandLine({"/opt/a\"b/player", "x"}), "");
    // A path that holds a quote, a blank and a quote would take in the two words it spans.
    EXPECT_EQ(host::JoinCommandLine({"p", "/x", "y"}, {"/x\" \"y"}), "");
}

}  // namespace
