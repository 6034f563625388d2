#include "host/PathRules.h"

#include <gtest/gtest.h>

#include <string>

#include "host/FileSystem.h"

namespace {

TEST(PathRulesTest, AStagedCopyIsNamedForItsTargetProcessAndCall) {
    EXPECT_EQ(host::StagingPath("music/orbit.mus", 4711, 3), "music/orbit.mus.4711-3.grvx3tmp");
    EXPECT_EQ(host::StagingPath(R"(C:\music\orbit.orig.mus)", 1, 18446744073709551615u),
              R"(C:\music\orbit.orig.mus.1-18446744073709551615.grvx3tmp)");
}

// Which names in a folder are copies for the target `orbit.mus`: every name StagingPath gives,
// and the target's name with the suffix alone; never a name a music file or another target's
// copy could have.
TEST(PathRulesTest, OnlyTheTargetsOwnCopiesCountAsItsCopies) {
    struct Case {
        std::string name;
        bool copy;
    };
    const Case cases[] = {
        {"orbit.mus.4711-3.grvx3tmp", true},
        {"orbit.mus.0-0.grvx3tmp", true},
        {"orbit.mus.grvx3tmp", true},
        {"orbit.mus", false},
        {"orbit.mus.grvx3tmp.mp3", false},
        {"orbit.mus.4711.grvx3tmp", false},
        {"orbit.mus.4711-.grvx3tmp", false},
        {"orbit.mus.-3.grvx3tmp", false},
        {"orbit.mus.47a1-3.grvx3tmp", false},
        {"orbit.mus.4711-3-2.grvx3tmp", false},
        {"orbit.mus4711-3.grvx3tmp", false},
        {"orbit.mus..grvx3tmp", false},
        {"orbit.orig.mus.4711-3.grvx3tmp", false},  // the backup's copy
        {"xorbit.mus.4711-3.grvx3tmp", false},
        {"ORBIT.MUS.4711-3.GRVX3TMP", false},  // byte for byte; Windows folds case first
        {".grvx3tmp", false},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(host::IsStagingName(test.name, "orbit.mus"), test.copy) << test.name;
    }
    EXPECT_FALSE(host::IsStagingName(".grvx3tmp", ""));
    EXPECT_FALSE(host::IsStagingName(".1-2.grvx3tmp", ""));
    EXPECT_TRUE(host::IsStagingName(host::StagingPath("orbit.mus", 12, 34), "orbit.mus"));
}

TEST(PathRulesTest, ATextWithANulByteIsNoPath) {
    EXPECT_FALSE(host::HoldsNulByte("music/orbit.mus"));
    EXPECT_FALSE(host::HoldsNulByte(""));
    EXPECT_TRUE(host::HoldsNulByte(std::string("victim") + '\0' + "/x"));
    EXPECT_TRUE(host::HoldsNulByte(std::string(1, '\0')));
    EXPECT_NO_THROW(host::RefuseNulByte("music/orbit.mus"));
    EXPECT_THROW(host::RefuseNulByte(std::string("a\0", 2)), host::FileError);
}

}  // namespace
