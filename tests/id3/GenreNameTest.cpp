/*
 * Pins the text that GenreName returns for the numbers 0 to 125 and the empty text for numbers
 * outside that range. The expected names are written out here and not taken from the code under
 * test, so a changed spelling or two swapped entries make a test fail. A name's place in the array
 * is its genre number, which means that inserting or removing a line shifts the names after it. A
 * spelling can therefore only be changed here together with the one GenreName returns.
 */
#include <array>
#include <climits>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "id3/ID3v1v2.h"

namespace {

// The names as the track list shows them, spelling variants included, indexed by genre number.
constexpr std::array<std::string_view, 126> kExpectedNames = {
    "Blues",              // 0
    "Classic Rock",       // 1
    "Country",            // 2
    "Dance",              // 3
    "Disco",              // 4
    "Funk",               // 5
    "Grunge",             // 6
    "Hip-Hop",            // 7
    "Jazz",               // 8
    "Metal",              // 9
    "New Age",            // 10
    "Oldies",             // 11
    "Other",              // 12
    "Pop",                // 13
    "R&B",                // 14
    "Rap",                // 15
    "Reggae",             // 16
    "Rock",               // 17
    "Techno",             // 18
    "Industrial",         // 19
    "Alternative",        // 20
    "Ska",                // 21
    "Death Metal",        // 22
    "Pranks",             // 23
    "Soundtrack",         // 24
    "Euro-Techno",        // 25
    "Ambient",            // 26
    "Trip-Hop",           // 27
    "Vocal",              // 28
    "Jazz+Funk",          // 29
    "Fusion",             // 30
    "Trance",             // 31
    "Classical",          // 32
    "Instrumental",       // 33
    "Acid",               // 34
    "House",              // 35
    "Game",               // 36
    "Sound Clip",         // 37
    "Gospel",             // 38
    "Noise",              // 39
    "AlternRock",         // 40
    "Bass",               // 41
    "Soul",               // 42
    "Punk",               // 43
    "Space",              // 44
    "Meditative",         // 45
    "Instrumental Pop",   // 46
    "Instrumental Rock",  // 47
    "Ethnic",             // 48
    "Gothic",             // 49
    "Darkwave",           // 50
    "Techno-Indistrial",  // 51
    "Electronic",         // 52
    "Pop-Folk",           // 53
    "Eurodance",          // 54
    "Dream",              // 55
    "Southern Rock",      // 56
    "Comedy",             // 57
    "Cult",               // 58
    "Gansta",             // 59
    "Top 40",             // 60
    "Christian Rap",      // 61
    "Pop/Funk",           // 62
    "Jungle",             // 63
    "Native American",    // 64
    "Cabaret",            // 65
    "New Wave",           // 66
    "Psychaledic",        // 67
    "Rave",               // 68
    "Showtunes",          // 69
    "Trailer",            // 70
    "Lo-Fi",              // 71
    "Tribal",             // 72
    "Acid Punk",          // 73
    "Acid Jazz",          // 74
    "Polka",              // 75
    "Retro",              // 76
    "Musical",            // 77
    "Rock & Roll",        // 78
    "Hard Rock",          // 79
    "Folk",               // 80
    "Folk-Rock",          // 81
    "National Folk",      // 82
    "Swing",              // 83
    "Fast Fusion",        // 84
    "Bebop",              // 85
    "Latin",              // 86
    "Revival",            // 87
    "Celtic",             // 88
    "Bluegrass",          // 89
    "Avantgarde",         // 90
    "Gothic Rock",        // 91
    "Progressive Rock",   // 92
    "Psychadelic Rock",   // 93
    "Symphonic Rock",     // 94
    "Slow Rock",          // 95
    "Big Band",           // 96
    "Chorus",             // 97
    "Easy Listening",     // 98
    "Acoustic",           // 99
    "Humour",             // 100
    "Speech",             // 101
    "Chanson",            // 102
    "Opera",              // 103
    "Chamber Music",      // 104
    "Sonata",             // 105
    "Symphony",           // 106
    "Booty Bass",         // 107
    "Primus",             // 108
    "Porn Groove",        // 109
    "Satire",             // 110
    "Slow Jam",           // 111
    "Club",               // 112
    "Tango",              // 113
    "Samba",              // 114
    "Folklore",           // 115
    "Ballad",             // 116
    "Power Ballad",       // 117
    "Rhythmic Soul",      // 118
    "Freestyle",          // 119
    "Duet",               // 120
    "Punk Rock",          // 121
    "Drum Solo",          // 122
    "A Capella",          // 123
    "Euro-House",         // 124
    "Dance Hall",         // 125
};

// Covers the table in both content and order. The array's fixed size guards its length: a 127th
// name would not compile, and a missing one would leave an empty entry at the end, which the name
// of number 125 could not match.
TEST(GenreNameTest, NamesEveryNumberOfTheTable) {
    for (std::size_t genre = 0; genre < kExpectedNames.size(); ++genre) {
        // A mismatch does not stop the loop, so one run reports all differing numbers.
        EXPECT_EQ(id3::GenreName(static_cast<int>(genre)), kExpectedNames[genre])
            << "genre " << genre;
    }
}

// The lookup has to check both ends of its range, since it takes a signed int.
TEST(GenreNameTest, NumbersOutsideTheTableHaveNoName) {
    // 126 is the first number past the table and 255 the largest that a genre byte can hold. The
    // others catch a number cut down to a byte before the check: 256 and INT_MIN would become 0
    // and give "Blues". The negative ones also catch a check of the upper end alone.
    constexpr std::array<int, 8> kNumbers = {126, 127, 200, 255, 256, -1, INT_MIN, INT_MAX};
    for (const int genre : kNumbers) {
        // An unknown number is an ordinary result and no error; the tag reader's tests likewise
        // expect an empty genre for the bytes 126 and 255.
        EXPECT_EQ(id3::GenreName(genre), "") << "genre " << genre;
    }
}

}  // namespace
