#include "host/posix/StagedCopyRegistry.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "host/StopCleanup.h"

namespace host {

namespace {

// A change holds at most two copies at once, the backup's and the replacement's; the rest is room
// for the tests, which stage many at once.
constexpr int kEntries = 32;

// An entry's life: taken while its copy is being made, held while the copy exists, given up
// by its owner once the copy is renamed or removed, or claimed by the stop handler, after which
// nobody touches it again.
enum EntryState : int { kFree, kOpening, kHeld, kRemoving };

// The handler reads the states with plain atomic operations, which are safe in a signal handler
// only where they need no lock.
static_assert(std::atomic<int>::is_always_lock_free);

struct Entry {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};

Entry g_entries[kEntries];

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : kStopSignals) {
        sigaddset(&signals, signal);
    }
    return signals;
}

// The most a stop waits for a copy that another thread is making at that moment: its open call,
// a few microseconds.
constexpr int kOpeningWaitMilliseconds = 1000;

// Removes every copy in the table. Only calls that are safe in a signal handler.
void RemoveHeldCopies() {
    for (Entry& entry : g_entries) {
        for (int waited = 0; entry.state.load() == kOpening && waited < kOpeningWaitMilliseconds;
             ++waited) {
            ::poll(nullptr, 0, 1);
        }
        int held = kHeld;
        if (entry.state.compare_exchange_strong(held, kRemoving)) {
            ::unlink(entry.path);
        }
    }
}

// Removes the copies, then ends the program as the signal would have without this handler, so
// that whoever sent it sees the program ended by it.
void OnStopSignal(int signal) {
    RemoveHeldCopies();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);  // not reached: the signal's default action ends the program
}

}  // namespace

int CreateStagedCopy(const std::string& path, int& entry) {
    entry = -1;
    const sigset_t stops = StopSignals();
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &stops, &before);
    Entry* taken = nullptr;
    for (int index = 0; path.size() < PATH_MAX && index < kEntries && taken == nullptr; ++index) {
        int free = kFree;
        if (g_entries[index].state.compare_exchange_strong(free, kOpening)) {
            taken = &g_entries[index];
            entry = index;
        }
    }
    if (taken != nullptr) {
        std::memcpy(taken->path, path.c_str(), path.size() + 1);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    const int error = errno;
    if (taken != nullptr) {
        taken->state.store(fd >= 0 ? kHeld : kFree);
        if (fd < 0) {
            entry = -1;
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return fd;
}

void ForgetStagedCopy(int entry) {
    if (entry < 0 || entry >= kEntries) {
        return;
    }
    // An entry the stop handler has claimed stays its own: the program is ending.
    int held = kHeld;
    g_entries[entry].state.compare_exchange_strong(held, kFree);
}

void RemoveStagedCopiesOnStop() {
    struct sigaction handler {};
    handler.sa_handler = OnStopSignal;
    // A second stop signal waits while the first one's handler removes the copies.
    handler.sa_mask = StopSignals();
    for (const int signal : kStopSignals) {
        struct sigaction previous {};
        // A program started to ignore a signal, as nohup starts it for SIGHUP, keeps ignoring it.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
            ::sigaction(signal, &handler, nullptr);
        }
    }
}

}  // namespace host
