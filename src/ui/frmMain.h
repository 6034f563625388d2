#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ErrorFrame.h"
#include "core/RowColour.h"
#include "core/Soundtrack.h"
#include "core/TrackRow.h"
#include "host/AudioConverter.h"
#include "host/DesktopPlayer.h"
#include "host/Dialogs.h"
#include "host/FileSystem.h"
#include "host/GameLocation.h"
#include "host/JobRunner.h"
#include "host/PreviewPlayer.h"
#include "host/ProgramStarter.h"
#include "host/SettingsStore.h"
#include "host/ToolSettings.h"
#include "id3/ID3v1v2.h"
#include "ui/FolderWatch.h"
#include "ui/ProgramControl.h"
#include "ui/SoundtrackPacks.h"
#include "ui/WindowDesign.h"
#include "ui/WindowView.h"

namespace ui {

inline constexpr const char* kGameNotFoundQuestion =
    "GRVX3 was not found on your computer.  Would you like to browse to it?";
inline constexpr const char* kGameFolderPrompt = "Select the path whre your Gravix 3 game resides:";
inline constexpr const char* kFolderSavedMessage = "!";
inline constexpr const char* kFileNotFoundMessage = "File not found.";
inline constexpr const char* kCannotPlayQuestion = "Cannot playback track.  Try it in Winamp?";
// Asked instead when the file may well be fine but the machine has no sound output to play it on.
inline constexpr const char* kNoSoundOutputQuestion =
    "No sound output was found on your computer.  Try it in Winamp?";
inline constexpr const char* kPlayerNotFoundQuestion =
    "Winamp was not found on your computer.  Would you like to browse to it?";
inline constexpr const char* kPlayerFolderPrompt = "Select the path whre Winamp resides:";
inline constexpr const char* kPlayerNotInFolderMessage = "Winamp was not found in this path.";
inline constexpr const char* kAboutText =
    "GRVX3 Soundtrack Editor, written by the Soundtrack Editor team.\r\n\r\n"
    "Sponsored by the players of the Gravix 3 community.";

// Where the outside player keeps the command line that opens a file in it.
inline constexpr const char* kPlayerLocation = "HKCR";
inline constexpr const char* kPlayerKey = "Applications\\winamp.exe\\shell\\open\\command";

// One item of the context menu.
struct MenuItem {
    std::string Caption;
    bool Enabled = true;
};

// The host services the window uses.
struct WindowServices {
    host::FileSystem& Files;
    host::Dialogs& Dialogs;
    host::SettingsStore& Settings;
    host::PreviewPlayer& Player;
    host::ProgramStarter& Starter;
    ProgramControl& Program;
    // The desktop's default player, which the hand-off uses before it asks for the outside
    // player's folder; none where the desktop has no such thing (Windows).
    host::DesktopPlayer* Desktop = nullptr;
    // How the tag reader's decoded text becomes name bytes (the back ends' NameBytesFromUtf8);
    // none keeps it UTF-8, the Linux programs' name bytes.
    id3::NameBytesConversion TagText = nullptr;
};

// The main window's state and event handlers, free of any toolkit: a view renders the rows and
// the context menu and forwards the mouse and menu events here, one at a time.
class frmMain {
public:
    explicit frmMain(WindowServices services);

    void SetView(WindowView* view) { m_view = view; }

    // The converter behind Change Track; without one only MP3 files go in.
    void SetAudio(host::AudioConverter& converter) {
        m_soundtrack.SetAudio(&converter, &m_stockFigures);
    }
    // What runs the long work of Change Track and Restore Track (copies, conversions,
    // measurements): the view's runner keeps the window painting meanwhile and lets the user
    // cancel. Without one the work runs in place.
    void SetJobRunner(host::JobRunner* jobs) { m_soundtrack.SetJobRunner(jobs); }

    // The watch on the music folder that tells MusicFolderChanged of changes made by anyone else;
    // it watches the game's music folder from now on (or once start-up has found the game).
    // Without one, the rows are read at start-up and after the window's own commands only.
    void SetFolderWatch(FolderWatch* watch);
    // Something in the music folder changed: the rows are named again, without a word, at once
    // when no command of the window's own is running, else as soon as the last one has ended, so
    // that no command finds its rows changing under it. The view draws the rows afterwards.
    void MusicFolderChanged();
    // Whether one of the window's own commands is running: a row's menu or what it runs, a drop,
    // or a menu-bar item, with every box and dialog they show.
    bool CommandRunning() const { return m_commandDepth > 0; }

    // The packs a dropped file may be; without them a dropped file is always a track.
    void SetPacks(SoundtrackPacks* packs) { m_packs = packs; }

    const std::string& GameFolder() const { return m_soundtrack.GameFolder(); }
    std::int16_t SelectedIndex() const { return m_selectedIndex; }
    std::int16_t PlayingIndex() const { return m_playingIndex; }
    const std::array<core::TrackRow, core::kSlotCount>& Rows() const { return m_soundtrack.Rows(); }
    // The text colour of row `index`'s name, as a Windows COLORREF: blue while it is previewed,
    // else the colour of its state.
    std::uint32_t ForeColor(int index) const {
        return RowColour(Rows().at(static_cast<std::size_t>(index)).State, index == m_playingIndex);
    }
    const std::array<MenuItem, kContextItemCount>& ContextMenu() const { return m_context; }

    // Start-up: finds the game folder, or ends the program, then names the rows. The window is
    // shown only after this returns, so every start-up message comes before it.
    void Form_Load();
    // Shut-down: closes a running preview, then ends the program.
    void Form_Unload();

    // A mouse button went down on a row's number or name. Only the right button (2) acts: it
    // selects the row, sets the context menu up for it and pops it up.
    void lblIndex_MouseDown(std::int16_t Index, std::int16_t Button, std::int16_t Shift, float X,
                            float Y);
    void lblSong_MouseDown(std::int16_t Index, std::int16_t Button, std::int16_t Shift, float X,
                           float Y);
    // The keyboard asks for row `Index`'s context menu (the Menu key, Shift+F10 or Enter on the
    // focused row): the row is handled as a right click on it, with the same rules.
    void OpenRowMenu(std::int16_t Index);

    void mnuContext_Click(std::int16_t Index);

    // Whether row `Index` takes a file dropped on it: any row but the one being previewed, whose
    // menu offers no Change Track either.
    bool AcceptsDrop(std::int16_t Index) const {
        return Index >= 0 && Index < core::kSlotCount && Index != m_playingIndex;
    }
    // A file dropped on row `Index`: Change Track on that row with that file, in the context
    // menu's error frame and by its rules.
    void DropFile(std::int16_t Index, const std::string& FilePath);
    // Whether `FilePath`, dropped anywhere on the window, is a pack to apply rather than a track.
    bool IsPack(const std::string& FilePath) const;
    // A pack dropped on the window: the user is asked whether to apply it, and on Yes it is
    // applied, all of it or nothing, in the context menu's error frame; a refusal is told in a
    // box. The rows are read again afterwards.
    void DropPack(const std::string& FilePath);
    void mnuFile_Click(std::int16_t Index);
    void mnuHelp_Click(std::int16_t Index);

    void GetInstallPath();
    void LoadTrackList();
    void TogglePreview();
    void PlayInWinamp(const std::string& FilePath);

private:
    // Marks one of the window's own commands as running for as long as it lives; the last one
    // to end applies a change of the music folder that came meanwhile.
    class OwnCommand {
    public:
        explicit OwnCommand(frmMain& form);
        ~OwnCommand();
        OwnCommand(const OwnCommand&) = delete;
        OwnCommand& operator=(const OwnCommand&) = delete;

    private:
        frmMain& m_form;
    };

    void WatchMusicFolder();
    std::string SelectedMusicFile() const;
    void FollowLoudnessSetting();
    void ReportMatch();
    // Runs `start`, showing the reason in a box when the program it starts cannot start.
    void ReportingStartFailure(const std::function<void()>& start);

    WindowServices m_services;
    core::Soundtrack m_soundtrack;
    host::StoredStockFigures m_stockFigures{m_services.Settings};
    WindowView* m_view = nullptr;
    SoundtrackPacks* m_packs = nullptr;
    std::int16_t m_selectedIndex = 0;
    std::int16_t m_playingIndex = -1;
    std::array<MenuItem, kContextItemCount> m_context;
    FolderWatch* m_watch = nullptr;
    int m_commandDepth = 0;
    bool m_changedMeanwhile = false;  // the music folder changed while a command ran
};

}  // namespace ui
