#include "host/win32/StagedCopyRegistry.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "host/StopCleanup.h"

namespace host {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::string> paths;
    bool stopping = false;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

void Forget(Registry& registry, const std::string& path) {
    auto& paths = registry.paths;
    paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
}

// Deletes every copy in the list, and refuses new ones and their moves from then on.
void RemoveCopiesForStop() {
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> held(registry.mutex);
    // A copy still open for writing is deleted once its handle closes, at the latest when the
    // program ends.
    for (const std::string& path : registry.paths) {
        ::DeleteFileA(path.c_str());
    }
    registry.paths.clear();
    registry.stopping = true;
}

// Runs on a thread the system starts for the event. Answering FALSE hands the event on to the
// system's own handler, which ends the program as it would have; for a closed window, a logoff
// or a shutdown the system ends it in any case once the handlers have returned.
BOOL WINAPI OnConsoleStop(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            RemoveCopiesForStop();
            break;
        default:
            break;
    }
    return FALSE;
}

}  // namespace

HANDLE CreateStagedCopy(const std::string& path) {
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> held(registry.mutex);
    if (registry.stopping) {
        ::SetLastError(ERROR_OPERATION_ABORTED);
        return INVALID_HANDLE_VALUE;
    }
    // The copy is a plain file whatever the source's attributes: a read-only source must not give
    // a copy that cannot be stamped or moved. The audio converter writes a converted or shifted
    // file into the copy through handles of its own, so writing is shared as well as reading.
    const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        registry.paths.push_back(path);
        ::SetLastError(error);
    }
    return handle;
}

BOOL MoveStagedCopy(const std::string& path, const std::string& target, DWORD flags) {
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> held(registry.mutex);
    if (registry.stopping) {
        ::SetLastError(ERROR_OPERATION_ABORTED);
        return FALSE;
    }
    const BOOL moved = ::MoveFileExA(path.c_str(), target.c_str(), flags);
    const DWORD error = ::GetLastError();
    if (moved) {
        Forget(registry, path);
    }
    ::SetLastError(error);
    return moved;
}

void RemoveStagedCopy(const std::string& path) {
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> held(registry.mutex);
    ::DeleteFileA(path.c_str());
    Forget(registry, path);
}

void KeepStagedCopy(const std::string& path) {
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> held(registry.mutex);
    Forget(registry, path);
}

void RemoveStagedCopiesOnStop() {
    ::SetConsoleCtrlHandler(OnConsoleStop, TRUE);
}

}  // namespace host
