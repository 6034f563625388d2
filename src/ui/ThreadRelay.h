#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "host/Dialogs.h"
#include "ui/WrappedDialogs.h"

namespace ui {

// Lets work that runs on another thread while the window's toolkit starts up have its calls to
// the window's thread made there: the toolkit's boxes and dialogs open on that thread only. The
// thread that makes the relay is the window's; once its toolkit is up, it waits in Serve(), which
// makes each call handed over, one at a time and in order, and returns when the work is done.
class ThreadRelay {
public:
    ThreadRelay();
    ThreadRelay(const ThreadRelay&) = delete;
    ThreadRelay& operator=(const ThreadRelay&) = delete;

    // Makes `call` on the window's thread: at once when called there, otherwise by handing it
    // over and waiting until Serve() has made it. A call that throws throws here as well.
    void Run(const std::function<void()>& call);
    // From the other thread: its work is over, and it makes no more calls.
    void Finish();
    // On the window's thread: makes the calls handed over until Finish().
    void Serve();

private:
    struct Call {
        const std::function<void()>& Make;
        std::exception_ptr Failure;
        bool Made = false;
    };

    std::thread::id m_owner;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Call* m_pending = nullptr;
    bool m_finished = false;
};

// Dialogs whose every box and dialog opens on the window's thread, whichever thread asks.
class RelayedDialogs : public WrappedDialogs {
public:
    RelayedDialogs(ThreadRelay& relay, host::Dialogs& dialogs);
};

}  // namespace ui
