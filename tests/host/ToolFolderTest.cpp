#include <gtest/gtest.h>

#include <filesystem>

#include "fakes/ScratchFolder.h"
#include "host/ToolFolder.h"

namespace {

TEST(ToolFolderTest, TheReadmeIsBesideTheProgramOrInTheInstalledDataFolder) {
    fakes::ScratchFolder prefix;
    const std::string bin = prefix.In("bin");
    const std::string data = prefix.In("share/grvx3-soundtrack-editor");
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(data);
    const std::string program = bin + "/grvx3-soundtrack-editor";

    EXPECT_EQ(host::ToolFolderOf(program), bin) << "no readme anywhere: the program's folder";
    fakes::ScratchFolder::Put(data + "/readme.txt", "installed");
#ifdef _WIN32
    EXPECT_EQ(host::ToolFolderOf(program), bin) << "Windows has no installed data folder";
#else
    EXPECT_EQ(host::ToolFolderOf(program), data);
#endif
    fakes::ScratchFolder::Put(bin + "/readme.txt", "built");
    EXPECT_EQ(host::ToolFolderOf(program), bin) << "a readme beside the program wins";
}

TEST(ToolFolderTest, TheRunningProgramIsKnown) {
    const std::string self = host::RunningExecutable();
    ASSERT_FALSE(self.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(self));
}

}  // namespace
