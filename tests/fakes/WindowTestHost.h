#pragma once

#include <filesystem>
#include <string>

#include "core/Catalogue.h"
#include "fakes/FakeWindowHost.h"
#include "fakes/ID3Builder.h"
#include "fakes/RecordingDialogs.h"
#include "fakes/TempGameFolder.h"
#include "host/IniProfile.h"
#include "host/PosixFileSearch.h"
#include "host/PosixFileSystem.h"
#include "host/Registry.h"
#include "host/SqliteRegistry.h"
#include "ui/frmMain.h"

namespace fakes {

// What a window test runs over: a game folder, the real file system, a settings store of its
// own in a scratch folder, and recording stand-ins for the dialogs, the player, the program
// starter and the process.
template <class Program>
struct WindowTestHost {
    WindowTestHost() = default;
    // The game folder below `gameBase`, its name starting with `gamePrefix`.
    explicit WindowTestHost(const std::string& gameBase,
                            const std::string& gamePrefix = "grvx3-game-")
        : game(gameBase, gamePrefix) {}

    ui::WindowServices Services() { return {files, dialogs, settings, player, starter, program}; }

    // Every slot at its stock size (sparse files), except `replacedRow`, which holds an MP3 of
    // its own tagged with `artist` and `title`.
    void MakeSoundtrack(int replacedRow, const std::string& artist, const std::string& title) {
        for (int slot = 0; slot < core::kSlotCount; ++slot) {
            const std::string music = game.Music(core::StemOf(slot));
            TempGameFolder::Put(music, "");
            std::filesystem::resize_file(music, core::StockSizeOf(slot));
        }
        TempGameFolder::Put(game.Music(core::StemOf(replacedRow)),
                            std::string(3000, 'M') + ID3v1Tag(title, artist));
    }

    TempGameFolder game;
    ScratchFolder config;
    host::PosixFileSystem files;
    RecordingDialogs dialogs;
    host::SqliteRegistry registry{config.In("settings.db")};
    host::IniProfile profile;
    host::PosixFileSearch search;
    host::Registry settings{registry, profile, search};
    FakePlayer player;
    FakeStarter starter;
    Program program;
};

}  // namespace fakes
