/*
 * Passes calls from worker threads to the thread that made the relay, through one slot, m_pending,
 * guarded by m_mutex. Run fills the slot and sleeps; Serve makes the call, records its outcome and
 * empties the slot. Finish must follow the last Run, since Serve then returns.
 */
#include "ui/ThreadRelay.h"

namespace ui {

ThreadRelay::ThreadRelay() : m_owner(std::this_thread::get_id()) {}

void ThreadRelay::Run(const std::function<void()>& call) {
    if (std::this_thread::get_id() == m_owner) {
        call();
        return;
    }
    // May live on this stack, as Run does not return before Made is set.
    Call handed{call, nullptr, false};
    std::unique_lock<std::mutex> lock(m_mutex);
    // One call at a time: a second worker waits for the first call to be made.
    m_changed.wait(lock, [this] { return m_pending == nullptr; });
    m_pending = &handed;
    m_changed.notify_all();
    m_changed.wait(lock, [&handed] { return handed.Made; });
    if (handed.Failure) {
        std::rethrow_exception(handed.Failure);
    }
}

void ThreadRelay::Finish() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_finished = true;
    m_changed.notify_all();
}

void ThreadRelay::Serve() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_pending != nullptr || m_finished; });
        // A call still pending is made before Finish takes effect.
        if (m_pending == nullptr) {
            return;
        }
        Call* call = m_pending;
        // Unlocked, so that Finish is not held up by an open dialog.
        lock.unlock();
        std::exception_ptr failure;
        try {
            call->Make();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        call->Failure = failure;
        call->Made = true;
        m_pending = nullptr;
        m_changed.notify_all();
    }
}

RelayedDialogs::RelayedDialogs(ThreadRelay& relay, host::Dialogs& dialogs)
    : WrappedDialogs(dialogs, [&relay](const std::function<void()>& open) { relay.Run(open); }) {}

}  // namespace ui
