/*
 * Writes an MP3 file in the order tag, reserved info frame, audio, then goes back to fill the
 * reserved frame. Start must succeed before Write, and Finish comes last, because the info frame
 * depends on everything encoded. Encoded bytes go through Put, which tells an encoder failure from
 * a failed file write.
 */
#include "Mp3Writer.h"

#include <array>

namespace audio {

bool Mp3Writer::Start(const host::StreamFormat& form, const std::string& tag,
                      const std::string& path, std::string& reason) {
    m_out.open(path, std::ios::binary | std::ios::trunc);
    if (!m_out) {
        reason = "the new file could not be written";
        return false;
    }
    m_out.write(tag.data(), static_cast<std::streamsize>(tag.size()));
    // The info frame goes at this offset later: after a tag of 4096 bytes, the audio begins at
    // byte 4096.
    m_audioStart = static_cast<std::streamoff>(tag.size());
    m_lame.reset(lame_init());
    lame_global_flags* lame = m_lame.get();
    if (lame == nullptr) {
        reason = "the MP3 encoder could not be started";
        return false;
    }
    lame_set_num_channels(lame, form.Channels);
    // Equal input and output rates keep LAME from resampling, so blocks must already arrive at
    // form.SampleRate.
    lame_set_in_samplerate(lame, form.SampleRate);
    lame_set_out_samplerate(lame, form.SampleRate);
    lame_set_mode(lame, form.Channels == 1 ? MONO : JOINT_STEREO);
    lame_set_VBR(lame, vbr_off);
    lame_set_brate(lame, form.BitrateKbps);
    lame_set_quality(lame, 2);
    lame_set_bWriteVbrTag(lame, 1);
    // The tag is ours; LAME writes none of its own.
    lame_set_write_id3tag_automatic(lame, 0);
    // Checks the settings together and fixes them, so every setter has to come before it.
    if (lame_init_params(lame) < 0) {
        reason = "the MP3 encoder refused the stock track's form";
        return false;
    }
    return true;
}

bool Mp3Writer::Write(const SampleBlock& block, float gain, std::string& reason) {
    const auto count = static_cast<std::size_t>(block.Samples);
    const float* left = block.Planes[0];
    const float* right = block.Channels > 1 ? block.Planes[1] : left;
    // The block's planes are read-only, so a gain is applied to copies; at exactly 1.0 the
    // decoder's samples are passed straight on.
    if (gain != 1.0f) {
        m_left.assign(left, left + count);
        m_right.assign(right, right + count);
        for (std::size_t i = 0; i < count; ++i) {
            m_left[i] *= gain;
            m_right[i] *= gain;
        }
        left = m_left.data();
        right = m_right.data();
    }
    // LAME's own bound of the bytes that `count` samples can give.
    m_bytes.resize(count + count / 4 + 7200);
    // A result of zero is normal while LAME is still gathering samples for a frame; Put then
    // writes nothing and succeeds.
    const int got = lame_encode_buffer_ieee_float(m_lame.get(), left, right, block.Samples,
                                                  m_bytes.data(), static_cast<int>(m_bytes.size()));
    return Put(got, reason);
}

bool Mp3Writer::Finish(std::string& reason) {
    // LAME asks for at least 7200 bytes of room to flush its last frames.
    m_bytes.resize(7200);
    if (!Put(lame_encode_flush(m_lame.get(), m_bytes.data(), static_cast<int>(m_bytes.size())),
             reason)) {
        return false;
    }
    // The longest MPEG audio frame is 1,441 bytes.
    std::array<unsigned char, 2880> info{};
    // Asked for after the flush, when the totals are final. A zero means there is no info frame,
    // and a length above the buffer's size means it was not filled in, so neither is written.
    const std::size_t length = lame_get_lametag_frame(m_lame.get(), info.data(), info.size());
    if (length > 0 && length <= info.size()) {
        m_out.seekp(m_audioStart);
        m_out.write(reinterpret_cast<const char*>(info.data()),
                    static_cast<std::streamsize>(length));
    }
    // Closing pushes out the buffered bytes, so a write that fails only then, as on a full disk,
    // is still caught by the test below.
    m_out.close();
    if (!m_out) {
        reason = "the new file could not be written";
        return false;
    }
    return true;
}

bool Mp3Writer::Put(int got, std::string& reason) {
    if (got < 0) {
        reason = "the MP3 encoder failed";
        return false;
    }
    m_out.write(reinterpret_cast<const char*>(m_bytes.data()), got);
    if (!m_out) {
        reason = "the new file could not be written";
        return false;
    }
    return true;
}

}  // namespace audio
