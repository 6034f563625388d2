#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Splits a Windows command line into the program and its arguments, as a Windows program sees
// them. Blanks and tabs before the program are skipped. The program word ends at a blank or tab
// outside double quotes; each quote toggles the quoting and is dropped, and backslashes are
// ordinary characters. The arguments follow the rules of the C runtime: blanks and tabs outside
// quotes separate them; 2n backslashes before a quote give n backslashes and the quote toggles
// the quoting; 2n+1 backslashes before a quote give n backslashes and a literal quote;
// backslashes before anything else stand for themselves; two quotes in a row inside a quoted part
// give one literal quote. Every other byte, a line break or a non-ASCII byte, is an ordinary
// character. A line of blanks only gives no words.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// The same split, except that each of `wholeTexts` (the paths the tool put into the line) stays
// one word exactly as given, whatever quotes, backslashes or blanks it holds, wherever it stands
// between two quotes, or, when it holds no quote, bare at the start of a word up to a blank or the
// end. The quoting rules cannot carry a name with a quote or a trailing backslash, and a Linux
// file name may hold both.
std::vector<std::string> SplitCommandLine(const std::string& commandLine,
                                          const std::vector<std::string>& wholeTexts);

// The program word that opens `commandLine`, read as SplitCommandLine reads it, and the index just
// past it, where the arguments begin.
struct ProgramWord {
    std::string text;
    std::size_t end = 0;
};
ProgramWord ReadProgramWord(std::string_view commandLine,
                            const std::vector<std::string>& wholeTexts = {});

// Whether a text names a file, as the platform finds it.
using NamesFile = std::function<bool(const std::string& path)>;

// Windows reads an unquoted program path that holds blanks by trying the text up to each blank
// in turn, shortest first, until one names a file; "C:\My Games\g.exe" needs no quotes. Given
// the program word `word` that ReadProgramWord read from `commandLine`, answers that text and the
// index just past it, where the arguments begin: `word` itself when the line opens with a quote
// or `word` names a file, else the first longer text that does. Only the text before the line's
// first quote is read this way; a text ends before a blank, or at the line's end when it holds no
// quote. When no such text names a file, the longest one is the program, so that a failure names
// the whole path rather than its first folder.
ProgramWord ExtendOverBlanks(std::string_view commandLine, const ProgramWord& word,
                             const NamesFile& namesFile);

// The arguments in `arguments`, the part of a command line after its program word, read by the
// C runtime's rules as SplitCommandLine reads them.
std::vector<std::string> SplitArguments(std::string_view arguments,
                                        const std::vector<std::string>& wholeTexts = {});

// The command line that SplitCommandLine(line, wholeTexts) reads back as `words` exactly: the
// program in quotes, each of `wholeTexts` between two quotes as it is, every other argument
// quoted and escaped by the C runtime's rules (bare where it can be and no whole texts are
// given). Empty when there are no words, the program holds a quote, which no program word can
// carry, or a whole text with quotes in it would be read across its neighbours.
std::string JoinCommandLine(const std::vector<std::string>& words,
                            const std::vector<std::string>& wholeTexts = {});

}  // namespace host
