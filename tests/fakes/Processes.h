#pragma once

#include <sys/types.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/ScratchFolder.h"

namespace fakes {

// Whether the process `pid` is still running: it exists and has not ended (a zombie has ended;
// whoever took it over collects it in its own time).
inline bool Runs(pid_t pid) {
    const std::string stat = ScratchFolder::Read("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' &&
           stat[close + 2] != 'X';
}

// Whether every one of `pids` has ended within `bound`: a killed process still has to be
// scheduled once to end.
inline bool AllEndWithin(const std::vector<pid_t>& pids, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        bool anyRuns = false;
        for (const pid_t pid : pids) {
            anyRuns = anyRuns || Runs(pid);
        }
        if (!anyRuns) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The process ids that a fake program wrote to the file at `path` ("echo $$ $! >FILE"), once
// the file has them all (or after 10 s); a program writes them to a part file that it then
// renames, so that they appear whole.
inline std::vector<pid_t> PidsIn(const std::string& path, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<pid_t> pids;
    while (pids.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pids.clear();
        std::istringstream words(ScratchFolder::Exists(path) ? ScratchFolder::Read(path) : "");
        for (pid_t pid = 0; words >> pid;) {
            pids.push_back(pid);
        }
    }
    return pids;
}

}  // namespace fakes
