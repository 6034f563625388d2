/*
 * Checks how tag bytes of unknown encoding become UTF-8 for display: valid UTF-8 passes unchanged,
 * other bytes are read as Windows-1252.
 */
#include "core/DisplayText.h"

#include <gtest/gtest.h>

namespace {

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::string shown;
};

TEST(DisplayTextTest, ValidUtf8StaysAndEverythingElseIsWindows1252) {
    // In the surrogate row the sequence is refused as a whole and its bytes are converted singly:
    // ED gives U+00ED, A0 gives U+00A0 and 80 the euro sign.
    const DecodeCase cases[] = {
        {"ascii", "Band - Song", "Band - Song"},
        {"utf8", "Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"latin byte", "Caf\xE9", "Caf\xC3\xA9"},
        {"euro sign", "\x80", "\xE2\x82\xAC"},
        {"curly quotes", "\x93hi\x94", "\xE2\x80\x9Chi\xE2\x80\x9D"},
        {"undefined byte keeps its control", "\x81", "\xC2\x81"},
        {"overlong slash", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"truncated sequence", "ok\xE2\x82", "ok\xC3\xA2\xE2\x80\x9A"},
        {"four byte utf8", "\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(core::DecodeForDisplay(c.bytes), c.shown) << c.name;
    }
}

}  // namespace
