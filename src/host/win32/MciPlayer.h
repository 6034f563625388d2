#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/PreviewPlayer.h"

namespace host {

// The preview device on Windows: the multimedia service's MPEGVideo device, driven by command
// strings under the fixed alias CURRFILE. The service plays the file in the background with
// "repeat" until the alias is closed; the player itself keeps no state.
class MciPlayer final : public PreviewPlayer {
public:
    // Sends one command string and answers the service's error code, 0 for success.
    using SendCommand = std::function<std::uint32_t(const std::string& command)>;
    // How many sound outputs the system has (winmm's waveOutGetNumDevs).
    using CountOutputs = std::function<unsigned()>;

    // Sends through winmm's mciSendStringA, asking for no returned text and no notification, and
    // counts the outputs through waveOutGetNumDevs.
    MciPlayer();
    // Sends through `send` and counts through `outputs`, so both can be scripted.
    explicit MciPlayer(SendCommand send, CountOutputs outputs = SystemOutputCount);

    // Opens `FileName` under CURRFILE and plays it in a loop. Answers the play command's code,
    // or kNoSoundOutput when the file did not play because the system has no sound output.
    std::uint32_t PlayPreview(const std::string& FileName) override;

    // Closes CURRFILE, which ends the sound; the service's answer is of no interest.
    void ClosePreview() override;

    // winmm's count of sound outputs.
    static unsigned SystemOutputCount();

private:
    SendCommand m_send;
    CountOutputs m_outputs;
};

}  // namespace host
