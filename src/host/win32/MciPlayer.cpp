#include "host/win32/MciPlayer.h"

#include <windows.h>

#include <mmsystem.h>

#include <utility>

namespace host {

namespace {

std::uint32_t SendThroughWinmm(const std::string& command) {
    // A return buffer of length 0 asks for no text back, and no window gets a notification.
    char returned[] = "0";
    return mciSendStringA(command.c_str(), returned, 0, nullptr);
}

// The one answer of the service that says in itself that no output can play the file: no
// installed wave device takes its format. Every other failure is told apart by the count of
// outputs, since without any the device answers with whatever error its driver met first.
constexpr std::uint32_t kNoSuitableOutput = MCIERR_WAVE_OUTPUTSUNSUITABLE;

}  // namespace

MciPlayer::MciPlayer() : MciPlayer(SendThroughWinmm) {}

MciPlayer::MciPlayer(SendCommand send, CountOutputs outputs)
    : m_send(std::move(send)), m_outputs(std::move(outputs)) {}

unsigned MciPlayer::SystemOutputCount() {
    return ::waveOutGetNumDevs();
}

std::uint32_t MciPlayer::PlayPreview(const std::string& FileName) {
    // The name goes between the quotes as it is: a path holds no double quote.
    const std::uint32_t opened = m_send("open \"" + FileName + "\" type MPEGVideo alias CURRFILE");
    const std::uint32_t played = m_send("play CURRFILE repeat");
    // A device that opened but will not play would keep the alias, and every later preview's
    // open would then be refused; closing it here leaves the alias free for the next one.
    if (opened == 0 && played != 0) {
        ClosePreview();
    }
    // A machine without sound output fails every file, so the user is told of the machine
    // rather than of the file.
    if (played != 0 &&
        (opened == kNoSuitableOutput || played == kNoSuitableOutput || m_outputs() == 0)) {
        return kNoSoundOutput;
    }
    return played;
}

void MciPlayer::ClosePreview() {
    // Closing what is not open only answers an error code, which nobody needs.
    static_cast<void>(m_send("close CURRFILE"));
}

}  // namespace host
