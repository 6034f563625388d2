/*
 * Feeds a table of ten-byte headers to ID3v2TagLength and compares the whole tag's length, header
 * included, with 0 expected for bytes that open no tag.
 */
#include "id3/ID3v2TagLength.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Ten header bytes: "ID3", version, revision, flags and the four size bytes as given.
std::string Header(unsigned char version, unsigned char flags, std::string size) {
    // A size holding zero bytes must come in with an explicit count of 4, since a bare literal
    // would end at its first zero.
    return std::string("ID3") + static_cast<char>(version) + '\0' + static_cast<char>(flags) + size;
}

TEST(ID3v2TagLengthTest, CountsHeaderBodyAndFooterAndRefusesWhatIsNoTagHeader) {
    struct Case {
        const char* what;
        std::string header;
        std::uint64_t length;  // 0: no tag header
    };
    // Size bytes carry seven bits each: 02 2C is 2 * 128 + 44 = 300, plus 10 for the header. Flag
    // 0x10 adds a ten-byte footer, so 10 + 5 + 10 = 25.
    const std::vector<Case> cases = {
        {"a body of 300 bytes", Header(3, 0, std::string("\0\0\x02\x2C", 4)), 310},
        {"an empty body", Header(4, 0, std::string(4, '\0')), 10},
        {"the largest sync-safe size", Header(3, 0, "\x7F\x7F\x7F\x7F"), 10 + 0x0FFFFFFFu},
        {"a footer after the body", Header(4, 0x10, std::string("\0\0\0\x05", 4)), 25},
        {"a size byte with its top bit set", Header(3, 0, std::string("\0\0\x80\0", 4)), 0},
        {"version 0xFF", Header(0xFF, 0, std::string(4, '\0')), 0},
        {"revision 0xFF", std::string("ID3\x03\xFF\0\0\0\0\0", 10), 0},
        {"lower-case identifier", std::string("id3\x03\0\0\0\0\0\0", 10), 0},
        {"an MPEG frame header", std::string("\xFF\xFB\x90\x40\0\0\0\0\0\0", 10), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The call below passes a pointer without a length, so a row of the wrong size ends the
        // test here.
        ASSERT_EQ(c.header.size(), 10u);
        EXPECT_EQ(id3::ID3v2TagLength(reinterpret_cast<const unsigned char*>(c.header.data())),
                  c.length);
    }
}

}  // namespace
