#pragma once

#include <filesystem>
#include <string>

#include "core/Catalogue.h"
#include "fakes/FakeWindowHost.h"
#include "fakes/ID3Builder.h"
#include "fakes/RecordingDialogs.h"
#include "fakes/TempGameFolder.h"
#include "fakes/TestSettings.h"
#include "host/NativeHost.h"
#include "host/SettingsStore.h"
#include "ui/frmMain.h"

namespace fakes {

// What a window test runs over: a game folder, the real file system, a settings store of its
// own in a scratch folder, and recording stand-ins for the dialogs, the player, the program
// starter, the process and the desktop's player (which names none until told to).
template <class Program>
struct WindowTestHost {
    WindowTestHost() = default;
    // The game folder below `gameBase`, its name starting with `gamePrefix`.
    explicit WindowTestHost(const std::string& gameBase,
                            const std::string& gamePrefix = "grvx3-game-")
        : game(gameBase, gamePrefix) {}

    ui::WindowServices Services() {
        return {files, dialogs, settings, player, starter, program, &desktop};
    }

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
    host::NativeFileSystem files;
    RecordingDialogs dialogs;
    TestSettings store{config};
    host::SettingsStore& settings = store.Store();
    FakePlayer player;
    FakeStarter starter;
    Program program;
    FakeDesktopPlayer desktop;
};

}  // namespace fakes
