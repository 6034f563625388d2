#pragma once

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "host/posix/PosixFileSystem.h"

namespace fakes {

// The lock of a music folder taken by another holder, if it can have it at once, and held from
// the moment the constructor returns until `hold` has passed or the object goes away, whichever
// comes first. The holder is another process, as another run of the tool is.
class LockHeldElsewhere {
public:
    LockHeldElsewhere(const std::string& folder, std::chrono::milliseconds hold) {
        int ready[2];
        int end[2];
        if (::pipe(ready) != 0 || ::pipe(end) != 0) {
            throw std::runtime_error("no pipe");
        }
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ready[0]);
            ::close(end[1]);
            try {
                host::PosixFileSystem files;
                const auto lock = files.LockFolder(folder, std::chrono::milliseconds(0));
                if (::write(ready[1], "L", 1) == 1) {
                    // Held until the time is up or the test closes its end of the pipe.
                    pollfd wait{end[0], POLLIN, 0};
                    ::poll(&wait, 1, static_cast<int>(hold.count()));
                }
            } catch (const host::FileError&) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(end[0]);
        m_end = end[1];
        char locked = 0;
        m_taken = ::read(ready[0], &locked, 1) == 1;
        ::close(ready[0]);
    }

    ~LockHeldElsewhere() {
        ::close(m_end);
        ::waitpid(m_child, nullptr, 0);
    }
    LockHeldElsewhere(const LockHeldElsewhere&) = delete;
    LockHeldElsewhere& operator=(const LockHeldElsewhere&) = delete;

    bool Taken() const { return m_taken; }

private:
    bool m_taken = false;
    pid_t m_child = -1;
    int m_end = -1;
};

}  // namespace fakes
