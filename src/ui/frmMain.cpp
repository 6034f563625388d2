#include "ui/frmMain.h"

#include <utility>

#include "core/Catalogue.h"
#include "core/ChangeReport.h"
#include "core/ErrorFrame.h"
#include "core/GameFolder.h"
#include "core/LoudnessMatch.h"
#include "host/GameLocation.h"
#include "host/Quoted.h"
#include "host/StartError.h"
#include "host/ToolFolder.h"

namespace ui {

namespace {

// Every occurrence of `from` in `text` replaced by `to`, exactly and from the first character.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
    std::string result;
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        result.append(text, start, at - start).append(to);
        start = at + from.size();
    }
    return result.append(text, start, std::string::npos);
}

}  // namespace

frmMain::frmMain(WindowServices services)
    : m_services(services),
      m_soundtrack(services.Files, services.Dialogs),
      m_context{{{"&Change Track", true},
                 {"&Restore Track", true},
                 {kSeparatorCaption, true},
                 {kPreviewCaption, true}}} {
    m_soundtrack.SetTagTextConversion(services.TagText);
}

void frmMain::Form_Load() {
    m_playingIndex = -1;
    GetInstallPath();
    LoadTrackList();
    WatchMusicFolder();
}

frmMain::OwnCommand::OwnCommand(frmMain& form) : m_form(form) {
    ++m_form.m_commandDepth;
}

frmMain::OwnCommand::~OwnCommand() {
    if (--m_form.m_commandDepth == 0 && m_form.m_changedMeanwhile) {
        m_form.m_changedMeanwhile = false;
        m_form.m_soundtrack.RefreshTrackList();
    }
}

void frmMain::SetFolderWatch(FolderWatch* watch) {
    m_watch = watch;
    WatchMusicFolder();
}

void frmMain::WatchMusicFolder() {
    if (m_watch != nullptr && !GameFolder().empty()) {
        m_watch->Watch(core::MusicFolder(GameFolder()));
    }
}

void frmMain::MusicFolderChanged() {
    if (CommandRunning()) {
        m_changedMeanwhile = true;
        return;
    }
    m_soundtrack.RefreshTrackList();
}

void frmMain::Form_Unload() {
    if (m_playingIndex != -1) {
        m_services.Player.ClosePreview();
    }
    m_services.Program.EndProgram();
}

void frmMain::GetInstallPath() {
    bool browsed = false;
    std::string folder = host::ReadInstallPath(m_services.Settings);
    // A stored folder that no longer holds the game (moved, or installed again elsewhere) counts
    // as none: the player is asked again, and the new answer is stored over it.
    if (!folder.empty() && !core::HoldsGame(m_services.Files, folder)) {
        folder.clear();
    }
    if (folder.empty()) {
        if (m_services.Dialogs.MsgBox(kGameNotFoundQuestion, host::MsgButtons::YesNo) !=
            host::MsgAnswer::Yes) {
            m_services.Program.EndProgram();
            return;
        }
        browsed = true;
        folder = m_services.Dialogs.BrowseFolder(kGameFolderPrompt);
        if (folder.empty()) {
            m_services.Program.EndProgram();
            return;
        }
    }
    m_soundtrack.SetGameFolder(folder);
    if (!core::HoldsGame(m_services.Files, folder)) {
        m_services.Dialogs.MsgBox(core::kGameNotInFolderMessage);
        m_services.Program.EndProgram();
        return;
    }
    if (browsed) {
        m_services.Dialogs.MsgBox(kFolderSavedMessage);
        // A failed save is not reported: the folder serves this run, and the next start asks again.
        host::SaveInstallPath(m_services.Settings, folder);
    }
}

void frmMain::LoadTrackList() {
    // An import that a killed run cut short is finished or undone before any row is read.
    core::RunInErrorFrame(m_services.Dialogs, core::kContextErrorTitle,
                          [&] { m_soundtrack.RecoverInterruptedImport(); });
    m_soundtrack.LoadTrackList();
}

void frmMain::lblIndex_MouseDown(std::int16_t Index, std::int16_t Button, std::int16_t Shift,
                                 float X, float Y) {
    lblSong_MouseDown(Index, Button, Shift, X, Y);
}

void frmMain::lblSong_MouseDown(std::int16_t Index, std::int16_t Button, std::int16_t, float,
                                float) {
    if (Button != kRightButton || Index < 0 || Index >= core::kSlotCount) {
        return;
    }
    // The menu's states are the rows' as they stand when it opens, until its command has ended.
    const OwnCommand command(*this);
    m_selectedIndex = Index;
    const bool playing = m_playingIndex == Index;
    m_context[kRestoreItem].Enabled = Rows()[Index].State != core::SlotState::Stock;
    m_context[kPreviewItem].Caption = playing ? kStopCaption : kPreviewCaption;
    m_context[kChangeItem].Enabled = !playing;
    if (playing) {
        m_context[kRestoreItem].Enabled = false;
    }
    if (m_view == nullptr) {
        return;
    }
    const int chosen = m_view->PopupContextMenu();
    if (chosen >= 0) {
        mnuContext_Click(static_cast<std::int16_t>(chosen));
    }
}

void frmMain::OpenRowMenu(std::int16_t Index) {
    lblSong_MouseDown(Index, kRightButton, 0, 0.0f, 0.0f);
}

void frmMain::mnuContext_Click(std::int16_t Index) {
    const OwnCommand command(*this);
    core::RunInErrorFrame(m_services.Dialogs, core::kContextErrorTitle, [&] {
        switch (Index) {
            case kChangeItem:
                FollowLoudnessSetting();
                m_soundtrack.ChangeTrack(m_selectedIndex);
                ReportMatch();
                break;
            case kRestoreItem:
                m_soundtrack.RestoreTrack(m_selectedIndex);
                break;
            case kPreviewItem:
                TogglePreview();
                break;
            default:
                break;
        }
    });
}

void frmMain::DropFile(std::int16_t Index, const std::string& FilePath) {
    if (!AcceptsDrop(Index)) {
        return;
    }
    const OwnCommand command(*this);
    core::RunInErrorFrame(m_services.Dialogs, core::kContextErrorTitle, [&] {
        FollowLoudnessSetting();
        m_soundtrack.ChangeTrackTo(Index, FilePath);
        ReportMatch();
    });
}

bool frmMain::IsPack(const std::string& FilePath) const {
    return m_packs != nullptr && m_packs->TrackCount(FilePath).has_value();
}

void frmMain::DropPack(const std::string& FilePath) {
    const std::optional<int> tracks =
        m_packs != nullptr ? m_packs->TrackCount(FilePath) : std::nullopt;
    if (!tracks) {
        return;
    }
    // The question, the import's job and its box are the window's own command: the rows are read
    // again once it has ended, not while the import renames.
    const OwnCommand command(*this);
    if (m_services.Dialogs.MsgBox(ApplyPackQuestion(core::FileNameOf(FilePath), *tracks),
                                  host::MsgButtons::YesNo) != host::MsgAnswer::Yes) {
        return;
    }
    // A track previewed from a slot the pack replaces would keep playing the old file; the
    // preview stops first, as it does when the window closes.
    if (m_playingIndex != -1) {
        m_services.Player.ClosePreview();
        m_playingIndex = -1;
    }
    core::RunInErrorFrame(m_services.Dialogs, core::kContextErrorTitle, [&] {
        FollowLoudnessSetting();
        if (const std::string refusal = m_packs->Apply(m_soundtrack, FilePath); !refusal.empty()) {
            m_services.Dialogs.MsgBox(refusal);
        }
    });
    m_soundtrack.LoadTrackList();
}

void frmMain::ReportMatch() {
    // Only whole gain steps are possible for an MP3 file, so the user is told where it ended.
    // A conversion is told there too, and nowhere else: a plain change opens no box.
    if (const auto& match = m_soundtrack.LastMatch()) {
        std::string text = core::MatchReport(*match);
        if (const auto& conversion = m_soundtrack.LastConversion()) {
            text += "\n" + core::ConversionReport(*conversion);
        }
        m_services.Dialogs.MsgBox(text);
    }
    if (const auto& unmatched = m_soundtrack.LastUnmatched()) {
        m_services.Dialogs.MsgBox(core::UnmatchedReport(*unmatched));
    }
}

void frmMain::FollowLoudnessSetting() {
    // The stored choice is read for each change, so one made meanwhile by the command-line
    // program counts at once.
    m_soundtrack.SetLoudnessMatching(host::ReadLoudnessMatching(m_services.Settings));
}

std::string frmMain::SelectedMusicFile() const {
    // The player and the hand-off open the file themselves, so they get it as the disk spells it:
    // ORBIT.MUS where the game folder came from a CD.
    return m_services.Files.PathOnDisk(core::MusicFile(GameFolder(), Rows()[m_selectedIndex].Stem));
}

void frmMain::TogglePreview() {
    // A row's colour follows PlayingIndex: the row that stops shows its state colour again, and
    // the row that starts turns blue.
    if (m_context[kPreviewItem].Caption == kStopCaption) {
        m_services.Player.ClosePreview();
        m_playingIndex = -1;
        return;
    }
    const std::string musicFile = SelectedMusicFile();
    if (!m_soundtrack.FileExists(musicFile)) {
        m_services.Dialogs.MsgBox(kFileNotFoundMessage);
        return;
    }
    if (m_playingIndex >= 0) {
        m_services.Player.ClosePreview();
        m_playingIndex = -1;
    }
    const std::uint32_t played = m_services.Player.PlayPreview(musicFile);
    if (played == 0) {
        m_playingIndex = m_selectedIndex;
        return;
    }
    const char* question =
        played == host::kNoSoundOutput ? kNoSoundOutputQuestion : kCannotPlayQuestion;
    if (m_services.Dialogs.MsgBox(question, host::MsgButtons::YesNo) == host::MsgAnswer::Yes) {
        PlayInWinamp(musicFile);
    }
}

void frmMain::PlayInWinamp(const std::string& FilePath) {
    host::SettingValue stored;
    m_services.Settings.ReadSetting(kPlayerLocation, kPlayerKey, "", "S", std::string(), stored);
    std::string commandLine = host::SettingText(stored);
    if (commandLine.empty() && m_services.Desktop != nullptr) {
        // A desktop's own player needs no question; its line holds the file already.
        const std::string desktopLine = m_services.Desktop->CommandLineFor(FilePath);
        if (!desktopLine.empty()) {
            m_services.Starter.Start(desktopLine, host::kMinimizedFocus, {FilePath});
            return;
        }
    }
    if (commandLine.empty()) {
        if (m_services.Dialogs.MsgBox(kPlayerNotFoundQuestion, host::MsgButtons::YesNo) !=
            host::MsgAnswer::Yes) {
            return;
        }
        const std::string folder = m_services.Dialogs.BrowseFolder(kPlayerFolderPrompt);
        if (folder.empty()) {
            return;
        }
        const std::string player = core::JoinPath(folder, "winamp.exe");
        if (!m_soundtrack.FileExists(player)) {
            m_services.Dialogs.MsgBox(kPlayerNotInFolderMessage);
            return;
        }
        commandLine = host::Quoted(player) + " " + host::Quoted("%1");
        // A failed store is not reported: the player still starts, and the next hand-off asks
        // again.
        m_services.Settings.WriteSetting(kPlayerLocation, kPlayerKey, "", "S", commandLine);
    }
    // A start failure is the caller's to report: the context menu's error frame shows it.
    m_services.Starter.Start(ReplaceAll(commandLine, "%1", FilePath), host::kMinimizedFocus,
                             {FilePath});
}

void frmMain::ReportingStartFailure(const std::function<void()>& start) {
    // A program that cannot be started is reported, and the tool goes on.
    try {
        start();
    } catch (const host::StartError& failure) {
        m_services.Dialogs.MsgBox(failure.what());
    }
}

void frmMain::mnuFile_Click(std::int16_t Index) {
    const OwnCommand command(*this);
    if (Index == 0) {
        ReportingStartFailure(
            [this] { core::StartGame(m_services.Files, m_services.Starter, GameFolder()); });
    } else if (Index == 2 && m_view != nullptr) {
        m_view->Unload();
    }
}

void frmMain::mnuHelp_Click(std::int16_t Index) {
    const OwnCommand command(*this);
    if (Index == 0) {
        // Notepad, or the desktop's viewer, is handed the readme as the disk spells its name.
        const std::string readme = m_services.Files.PathOnDisk(
            core::JoinPath(m_services.Program.ToolFolder(), host::kReadmeName));
        if (!m_soundtrack.FileExists(readme)) {
            return;
        }
        ReportingStartFailure([&] {
            m_services.Starter.Start("notepad.exe " + host::Quoted(readme), host::kNormalFocus,
                                     {readme});
        });
    } else if (Index == 2) {
        m_services.Dialogs.MsgBox(kAboutText);
    }
}

}  // namespace ui
