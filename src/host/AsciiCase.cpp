/*
 * Folds ASCII letters byte by byte in a by-value copy of the text, and compares two texts through
 * the lower-case fold.
 */
#include "host/AsciiCase.h"

namespace host {

namespace {

char UpperLetter(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char LowerLetter(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string AsciiUpper(std::string text) {
    for (char& c : text) {
        c = UpperLetter(c);
    }
    return text;
}

std::string AsciiLower(std::string text) {
    for (char& c : text) {
        c = LowerLetter(c);
    }
    return text;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // The fold keeps the length, so unequal sizes cannot match, and the loop may index both texts.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerLetter(a[i]) != LowerLetter(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace host
