#include "host/GameLocation.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/ScratchFolder.h"
#include "fakes/TestSettings.h"

namespace {

TEST(GameLocationTest, AStoredFolderWithANulByteCountsAsNoneStored) {
    const struct {
        std::string stored;
        std::string read;
        std::int32_t code;
    } cases[] = {
        {"D:\\Games\\GRVX3", "D:\\Games\\GRVX3", 0},
        // The system would act on "victim", the text before the NUL.
        {std::string("victim\0/x", 9), "", 2},
        {std::string("\0", 1), "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        fakes::ScratchFolder folder;
        fakes::TestSettings settings(folder);
        ASSERT_EQ(host::SaveInstallPath(settings.Store(), c.stored), 0);
        std::string read = "before";
        EXPECT_EQ(host::ReadInstallPath(settings.Store(), read), c.code);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(host::ReadInstallPath(settings.Store()), c.read);
    }
}

}  // namespace
