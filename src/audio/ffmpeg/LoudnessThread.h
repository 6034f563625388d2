#pragma once

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "SampleBlock.h"

extern "C" {
#include <ebur128.h>
}

namespace audio {

struct MeterFreer {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
using Meter = std::unique_ptr<ebur128_state, MeterFreer>;

// libebur128's loudness meter on a thread of its own: its filter goes through one stretch of
// samples while the decoder makes the next and the true-peak meter goes over them, which takes
// a measurement from the sum of the two to about the longer. Two stretches of a fixed length take
// turns, so the memory stays as it is whatever the file's length. Where no thread can be started,
// each stretch is filtered at once.
class LoudnessThread {
public:
    explicit LoudnessThread(Meter meter);
    LoudnessThread(const LoudnessThread&) = delete;
    LoudnessThread& operator=(const LoudnessThread&) = delete;
    ~LoudnessThread();

    // Adds a block of as many channels as the meter's; false once libebur128 has failed.
    bool Add(const SampleBlock& block);

    // Filters what is left and waits for the thread: the meter, its every sample counted, or none
    // when libebur128 failed.
    ebur128_state* Finish();

private:
    void Run();
    // Hands the stretch being filled to the thread, once it has finished the one before.
    void HandOver();
    bool Filter(const std::vector<float>& samples, std::size_t frames);

    Meter m_meter;
    const std::size_t m_channels;
    // Interleaved samples, as libebur128 takes them.
    std::array<std::vector<float>, 2> m_stretches;
    std::size_t m_filling = 0;  // the stretch Add writes into
    std::size_t m_frames = 0;   // how many frames it holds

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_handedStretch = 0;
    std::size_t m_handed = 0;  // the frames of that stretch the thread has yet to filter
    bool m_stopping = false;
    bool m_failed = false;
    std::thread m_thread;
};

}  // namespace audio
