#pragma once

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/win32/WinFileSystem.h"

namespace fakes {

// The lock of a music folder taken by another holder, if it can have it at once, and held from
// the moment the constructor returns until `hold` has passed or the object goes away, whichever
// comes first. The holder is another handle, in a thread of this process, which LockFileEx keeps
// out just as it keeps out another run of the tool.
class LockHeldElsewhere {
public:
    LockHeldElsewhere(const std::string& folder, std::chrono::milliseconds hold) {
        std::promise<bool> locked;
        std::future<bool> taken = locked.get_future();
        m_holder = std::thread([this, folder, hold, &locked] {
            std::unique_ptr<host::FolderLock> lock;
            try {
                host::WinFileSystem files;
                lock = files.LockFolder(folder, std::chrono::milliseconds(0));
            } catch (const host::FileError&) {
            }
            locked.set_value(lock != nullptr);
            std::unique_lock<std::mutex> guard(m_mutex);
            m_wake.wait_for(guard, hold, [this] { return m_ended; });
        });
        m_taken = taken.get();
    }

    ~LockHeldElsewhere() {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_ended = true;
        }
        m_wake.notify_all();
        m_holder.join();
    }
    LockHeldElsewhere(const LockHeldElsewhere&) = delete;
    LockHeldElsewhere& operator=(const LockHeldElsewhere&) = delete;

    bool Taken() const { return m_taken; }

private:
    bool m_taken = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_ended = false;
    std::thread m_holder;
};

}  // namespace fakes
