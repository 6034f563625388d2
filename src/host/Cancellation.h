#pragma once

#include <atomic>

namespace host {

// A request to stop a long piece of work: made on one thread, the window's when the user presses
// Cancel, and looked at now and then by the thread that does the work, which then stops at once
// and leaves what it wrote for its caller to remove.
class Cancellation {
public:
    void Cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancelled{false};
};

// Whether `cancel`, which may be null for work that nothing cancels, has been asked.
inline bool IsCancelled(const Cancellation* cancel) {
    return cancel != nullptr && cancel->Cancelled();
}

// The reason a piece of audio work answers when it stopped because it was cancelled.
inline constexpr const char* kCancelledReason = "it was cancelled";

}  // namespace host
