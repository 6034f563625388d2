#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "fakes/ScratchFolder.h"

namespace fakes {

// A game folder in a fresh temporary folder below `base`, its name `prefix` and a random
// number: the game's executable and an empty data/music, with the scratch folder's helpers
// to put and read the bytes of music files.
class TempGameFolder : public ScratchFolder {
public:
    explicit TempGameFolder(const std::string& base = ::testing::TempDir(),
                            const std::string& prefix = "grvx3-game-")
        : ScratchFolder(base, prefix) {
        std::filesystem::create_directories(MusicDir());
        Put(In("vantor3.exe"), "");
    }

    std::string MusicDir() const { return In(std::string("data") + kSeparator + "music"); }
    std::string Music(const std::string& stem) const {
        return MusicDir() + kSeparator + stem + ".mus";
    }
    std::string Backup(const std::string& stem) const {
        return MusicDir() + kSeparator + stem + ".orig.mus";
    }

    // The names in the music folder, sorted, so a test sees any file left behind.
    std::vector<std::string> MusicFolderNames() const { return Names(MusicDir()); }
};

}  // namespace fakes
