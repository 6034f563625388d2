/*
 * Collects planar blocks into interleaved stretches and has a worker thread filter one while the
 * caller fills the other. The caller alone touches the filling index and its frame count; the
 * handed-over stretch, the stop flag and the failure flag pass between the threads under the
 * mutex. A handed count of zero means the worker is idle and the meter may be read.
 */
#include "LoudnessThread.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace audio {
namespace {

// The frames of a stretch: some 0.4 s at 44.1 kHz, long enough that handing one over costs
// nothing beside filtering it.
constexpr std::size_t kStretchFrames = 16384;

}  // namespace

LoudnessThread::LoudnessThread(Meter meter)
    : m_meter(std::move(meter)), m_channels(m_meter->channels) {
    for (std::vector<float>& stretch : m_stretches) {
        stretch.resize(kStretchFrames * m_channels);
    }
    try {
        m_thread = std::thread(&LoudnessThread::Run, this);
    } catch (const std::system_error&) {
        // Filtered on the caller's thread instead, as HandOver does without one.
    }
}

LoudnessThread::~LoudnessThread() {
    {
        // Run looks at the handed count before the stop flag, so a stretch already handed over is
        // still filtered before the join returns.
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool LoudnessThread::Add(const SampleBlock& block) {
    for (int at = 0; at < block.Samples;) {
        // A block may span stretches: with 16000 frames held, a block of 1000 puts 384 into this
        // one, hands it over and puts 616 into the other.
        const std::size_t room = kStretchFrames - m_frames;
        const std::size_t count = std::min(room, static_cast<std::size_t>(block.Samples - at));
        float* into = m_stretches[m_filling].data() + m_frames * m_channels;
        for (std::size_t i = 0; i < count; ++i) {
            for (std::size_t c = 0; c < m_channels; ++c) {
                *into++ = block.Planes[c][static_cast<std::size_t>(at) + i];
            }
        }
        m_frames += count;
        at += static_cast<int>(count);
        if (m_frames == kStretchFrames) {
            HandOver();
        }
    }
    // A failure in the worker shows up here only once it has filtered that stretch, so perhaps
    // some blocks later.
    const std::lock_guard<std::mutex> hold(m_mutex);
    return !m_failed;
}

ebur128_state* LoudnessThread::Finish() {
    HandOver();
    std::unique_lock<std::mutex> hold(m_mutex);
    // Once idle, the worker leaves the meter alone until the next hand-over; the meter stays owned
    // by this object.
    m_changed.wait(hold, [this] { return m_handed == 0; });
    return m_failed ? nullptr : m_meter.get();
}

void LoudnessThread::HandOver() {
    if (!m_thread.joinable()) {
        const bool filtered = Filter(m_stretches[m_filling], m_frames);
        m_failed = m_failed || !filtered;
        m_frames = 0;
        return;
    }
    if (m_frames == 0) {
        return;
    }
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        // The stretch still being filtered is the one to be filled next, so the swap must wait for
        // it.
        m_changed.wait(hold, [this] { return m_handed == 0; });
        m_handedStretch = m_filling;
        m_handed = m_frames;
    }
    m_changed.notify_all();
    m_filling = 1 - m_filling;
    m_frames = 0;
}

void LoudnessThread::Run() {
    std::unique_lock<std::mutex> hold(m_mutex);
    while (true) {
        m_changed.wait(hold, [this] { return m_handed != 0 || m_stopping; });
        if (m_handed == 0) {
            return;
        }
        const std::vector<float>& stretch = m_stretches[m_handedStretch];
        const std::size_t frames = m_handed;
        // Filtering runs unlocked so that the caller can go on filling; the nonzero handed count
        // keeps this stretch from being reused.
        hold.unlock();
        const bool filtered = Filter(stretch, frames);
        hold.lock();
        m_failed = m_failed || !filtered;
        m_handed = 0;
        m_changed.notify_all();
    }
}

bool LoudnessThread::Filter(const std::vector<float>& samples, std::size_t frames) {
    return frames == 0 ||
           ebur128_add_frames_float(m_meter.get(), samples.data(), frames) == EBUR128_SUCCESS;
}

}  // namespace audio
