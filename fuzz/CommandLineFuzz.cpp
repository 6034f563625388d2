// The Windows command-line splitter over lines of any bytes. Besides never failing, it keeps three
// properties:
// - a line split, quoted again word by word and split once more gives the same words;
// - any list of arguments, quoted by the C runtime's rules behind a program, splits back into
//   exactly that program and those arguments;
// - a path the tool puts into a line between quotes (as a command line's "%1" is filled) comes
//   back as one word, exactly as given, whatever it holds.
//
// Input: a line, then a program and up to eight arguments, then a path.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "host/WindowsCommandLine.h"

namespace {

constexpr std::size_t kMaxLineLength = 510;
constexpr std::size_t kMaxWordLength = 64;
constexpr std::size_t kMaxArguments = 8;

bool NeedsQuotes(const std::string& word) {
    return word.empty() || word.find_first_of(" \t\"") != std::string::npos;
}

// An argument as the C runtime reads it back: quoted when it is empty or holds a blank, a tab or
// a quote; backslashes doubled where a quote follows them.
std::string QuotedArgument(const std::string& argument) {
    if (!NeedsQuotes(argument)) {
        return argument;
    }
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(2 * backslashes + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

// A program word, which holds no quote, as the shell's reading gives it back.
std::string QuotedProgram(const std::string& program) {
    return NeedsQuotes(program) ? "\"" + program + "\"" : program;
}

std::string Joined(const std::string& program, const std::vector<std::string>& arguments) {
    std::string line = QuotedProgram(program);
    for (const std::string& argument : arguments) {
        line += " " + QuotedArgument(argument);
    }
    return line;
}

void SplitAgainGivesTheSameWords(const std::string& line) {
    const std::vector<std::string> words = host::SplitCommandLine(line);
    if (words.empty()) {
        return;
    }
    FUZZ_CHECK(words[0].find('"') == std::string::npos);
    const std::vector<std::string> arguments(words.begin() + 1, words.end());
    FUZZ_CHECK(host::SplitCommandLine(Joined(words[0], arguments)) == words);
}

void QuotedArgumentsSplitBack(std::string program, const std::vector<std::string>& arguments) {
    // A program word cannot carry a quote; blanks before it are skipped.
    std::erase(program, '"');
    if (program.empty() || program[0] == ' ' || program[0] == '\t') {
        program.insert(0, "p");
    }
    std::vector<std::string> expected = {program};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    FUZZ_CHECK(host::SplitCommandLine(Joined(program, arguments)) == expected);
}

void AToolPathStaysWhole(const std::string& path) {
    if (path.empty()) {
        return;
    }
    const std::vector<std::string> words =
        host::SplitCommandLine("\"C:\\Players\\play.exe\" /add \"" + path + "\"", {path});
    FUZZ_CHECK(words.size() == 3);
    FUZZ_CHECK(words[2] == path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputReader input(data, size);
    SplitAgainGivesTheSameWords(input.Text(kMaxLineLength));

    std::string program = input.Text(kMaxWordLength);
    std::vector<std::string> arguments(input.Byte() % (kMaxArguments + 1));
    for (std::string& argument : arguments) {
        argument = input.Text(kMaxWordLength);
    }
    QuotedArgumentsSplitBack(program, arguments);

    AToolPathStaysWhole(input.Text(kMaxWordLength));
    return 0;
}
