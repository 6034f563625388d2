#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "audio/MpegFrame.h"
#include "host/Cancellation.h"
#include "host/ProgressCallback.h"

// The bit-level rules of MPEG audio Layer III frames that the lossless gain change needs: finding
// each granule's global gain in the side information, and copying a whole MP3 stream with those
// gains moved while every other byte stays as it was. The functions on one frame take a Layer III
// header that ParseFrameHeader read from the frame's first bytes.
namespace audio {

// What one step of a global gain changes the level by: a factor of the fourth root of two in
// amplitude, 1.505 dB.
inline constexpr double kGainStepDb = 1.5051499783199060;

// The CRC-16 of a protected frame: over header bytes 2 and 3 and the side information.
std::uint16_t FrameCrc(const unsigned char* frame, const MpegFrameHeader& header);

// Whether the frame holds the encoder's info tag ("Xing", "Info" or "VBRI") instead of audio.
bool IsInfoFrame(const unsigned char* frame, const MpegFrameHeader& header);

// The global gain of granule `granule` of channel `channel` in the frame's side information.
int GlobalGain(const unsigned char* frame, const MpegFrameHeader& header, int granule, int channel);

// Adds `steps` to every granule's global gain in the frame, held at 0..255, and renews the CRC
// of a protected frame. Answers how many gains were held at a limit.
int ShiftGlobalGains(unsigned char* frame, const MpegFrameHeader& header, int steps);

// What came of copying a stream.
struct ShiftOutcome {
    std::size_t AudioFrames = 0;   // frames whose gains were moved
    std::size_t ClampedGains = 0;  // gains held at 0 or 255
    bool InfoFrameKept = false;    // an encoder's info frame was copied as it was
};

// Copies the MP3 stream from `in` to `out`, moving the global gain of every audio frame by
// `steps`; a leading ID3v2 tag, the encoder's info frame and whatever is not a Layer III frame of
// the stream (an ID3v1 tag, stray bytes) are copied byte for byte. Works through the stream a
// frame at a time. `totalBytes`, when known, drives `progress`. Answers none with `reason` set
// when no Layer III frame is found or a read or write fails, and with kCancelledReason once
// `cancel` (which may be null) is asked.
std::optional<ShiftOutcome> ShiftStreamGains(std::istream& in, std::ostream& out, int steps,
                                             std::uint64_t totalBytes,
                                             const host::ProgressCallback& progress,
                                             const host::Cancellation* cancel, std::string& reason);

}  // namespace audio
