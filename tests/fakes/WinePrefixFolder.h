#pragma once

#include <filesystem>
#include <string>

#include "fakes/ScratchFolder.h"

namespace fakes {

// Small Wine prefixes as the tests need them: a `system.reg` of the sections given, the drive
// links of `dosdevices` (c: to drive_c, as Wine makes them) and game folders.
struct WinePrefixFolder {
    // Makes a prefix at `folder`, its folders included, whose system.reg holds `sections`; a
    // prefix made before keeps its folders and gets the new system.reg.
    static void Make(const std::string& folder, const std::string& sections = "") {
        std::filesystem::create_directories(folder + "/drive_c");
        std::filesystem::create_directories(folder + "/dosdevices");
        if (!ScratchFolder::Exists(folder + "/dosdevices/c:")) {
            LinkDrive(folder, 'c', "../drive_c");
        }
        ScratchFolder::Put(folder + "/system.reg",
                           "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n"
                           "#arch=win64\n\n" +
                               sections);
    }

    // Links the prefix's drive `letter` to `target`.
    static void LinkDrive(const std::string& folder, char letter, const std::string& target) {
        std::filesystem::create_directory_symlink(target, folder + "/dosdevices/" + letter + ":");
    }

    // The section of the game's key, in the 32-bit view or the 64-bit one, that names
    // `windowsFolder` ("C:\Games\GRVX3"), escaped as Wine writes it.
    static std::string GameEntry(const std::string& windowsFolder, bool wow64View = true) {
        std::string escaped;
        for (const char c : windowsFolder) {
            escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
        }
        return std::string("[Software\\\\") + (wow64View ? "Wow6432Node\\\\" : "") +
               "Norvane\\\\GRVX3PC] 1700000000\n#time=1da0c0d0e0f0a0b\n\"InstallPath\"=\"" +
               escaped + "\"\n\n";
    }

    // Writes a launcher's or Steam's file at `path`, its folders included.
    static void PutFile(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ScratchFolder::Put(path, bytes);
    }

    // A game folder at `folder`: a Windows executable and the music folder.
    static void PutGame(const std::string& folder) {
        std::filesystem::create_directories(folder + "/data/music");
        ScratchFolder::Put(folder + "/vantor3.exe", std::string("MZ\x90\0\3\0", 6));
    }
};

}  // namespace fakes
