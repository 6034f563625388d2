/*
 * Checks how the tool's folder follows from a program path, a readme layout and the files on disk.
 * Cases with a made-up program path build scratch folders and put a readme in place, so the
 * expected folder depends on what was written before the call. The last case asks about the
 * running test binary instead.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fakes/ScratchFolder.h"
#include "host/NativeHost.h"
#include "host/ToolFolder.h"

namespace {

using host::ReadmeLayout;

TEST(ToolFolderTest, TheReadmeIsBesideTheProgramOrInTheInstalledDataFolder) {
    fakes::ScratchFolder prefix;
    const std::string bin = prefix.In("bin");
    const std::string data = prefix.In("share/grvx3-soundtrack-editor");
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(data);
    // Only the folders are created, never this file: the answer has to come from the path and the
    // readmes.
    const std::string program = bin + "/grvx3-soundtrack-editor";
    host::NativeFileSystem files;

    for (const ReadmeLayout layout :
         {ReadmeLayout::BesideProgram, ReadmeLayout::BesideProgramOrInstalled}) {
        EXPECT_EQ(host::ToolFolderOf(files, program, layout), bin)
            << "no readme anywhere: the program's folder";
    }
    // The installed readme goes in first and alone. Once bin holds one too, bin wins, and the
    // installed folder could no longer be seen to be chosen.
    fakes::ScratchFolder::Put(data + "/readme.txt", "installed");
    EXPECT_EQ(host::ToolFolderOf(files, program, ReadmeLayout::BesideProgram), bin)
        << "a Windows program has no installed data folder";
    EXPECT_EQ(host::ToolFolderOf(files, program, ReadmeLayout::BesideProgramOrInstalled), data);
    fakes::ScratchFolder::Put(bin + "/readme.txt", "built");
    EXPECT_EQ(host::ToolFolderOf(files, program, ReadmeLayout::BesideProgramOrInstalled), bin)
        << "a readme beside the program wins";
}

TEST(ToolFolderTest, AProgramTheSystemDoesNotNameHasTheCurrentFolder) {
    // Not the installed data folder below the current folder, where a readme lies.
    fakes::ScratchFolder current;
    std::filesystem::create_directories(current.In("share/grvx3-soundtrack-editor"));
    fakes::ScratchFolder::Put(current.In("share/grvx3-soundtrack-editor/readme.txt"), "installed");
    const std::filesystem::path previous = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is put back below; EXPECT in the loop
    // lets a failed check still reach that line.
    std::filesystem::current_path(current.Path());
    host::NativeFileSystem files;
    for (const ReadmeLayout layout :
         {ReadmeLayout::BesideProgram, ReadmeLayout::BesideProgramOrInstalled}) {
        EXPECT_EQ(host::ToolFolderOf(files, "", layout), ".");
    }
    std::filesystem::current_path(previous);
}

TEST(ToolFolderTest, AnInstalledReadmeCountsInAnyCase) {
    fakes::ScratchFolder prefix;
    const std::string data = prefix.In("share/grvx3-soundtrack-editor");
    std::filesystem::create_directories(prefix.In("bin"));
    std::filesystem::create_directories(data);
    // With no readme in bin, only this upper-case name can lead to the data folder.
    fakes::ScratchFolder::Put(data + "/README.TXT", "installed");
    host::NativeFileSystem files;
    EXPECT_EQ(host::ToolFolderOf(files, prefix.In("bin") + "/grvx3-soundtrack-editor",
                                 ReadmeLayout::BesideProgramOrInstalled),
              data);
}

TEST(ToolFolderTest, TheRunningProgramIsKnown) {
    const std::string self = host::RunningExecutable();
    // An empty path would make the checks below meaningless, so the test stops here.
    ASSERT_FALSE(self.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(self));
    // A built program's readme lies beside it, so the tool's folder is the tests' own.
    EXPECT_EQ(std::filesystem::path(host::RunningToolFolder()),
              std::filesystem::path(self).parent_path());
}

}  // namespace
