#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "host/StreamFormat.h"

// A conversion in a process of its own, which does nothing else, so that its peak memory is the
// conversion's: the memory tests hold it under their limit. Windows has no fork, so the process is
// the convert_child program built beside the tests (GRVX3_CONVERT_CHILD), which reports the peak
// of its working set, as GetProcessMemoryInfo gives it, with its result.

namespace fakes {

struct ChildConversion {
    bool ok = false;
    std::string reason;
    long peakKilobytes = 0;
};

inline ChildConversion ConvertInChild(const std::string& source, const std::string& target,
                                      const host::StreamFormat& stock, std::optional<double> lufs) {
    ChildConversion run;
    char self[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string child = self;
    child = child.substr(0, child.find_last_of('\\') + 1) + GRVX3_CONVERT_CHILD;
    std::string line = "\"" + child + "\" \"" + source + "\" \"" + target + "\" " +
                       std::to_string(stock.SampleRate) + " " + std::to_string(stock.Channels) +
                       " " + std::to_string(stock.BitrateKbps) +
                       (lufs ? " " + std::to_string(*lufs) : std::string());
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    EXPECT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherited, 0));
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = INVALID_HANDLE_VALUE;
    start.hStdOutput = writeEnd;
    start.hStdError = writeEnd;
    PROCESS_INFORMATION started{};
    const BOOL ran = CreateProcessA(child.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                    nullptr, &start, &started);
    CloseHandle(writeEnd);
    EXPECT_TRUE(ran) << "cannot start " << child << ": " << GetLastError();
    std::string out;
    char buffer[4096];
    DWORD got = 0;
    while (ran && ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        out.append(buffer, got);
    }
    CloseHandle(readEnd);
    if (!ran) {
        return run;
    }
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(started.hProcess, &status);
    CloseHandle(started.hProcess);
    CloseHandle(started.hThread);
    EXPECT_LT(status, 2u) << "the child ended otherwise: " << out;
    // "PEAK-KILOBYTES\nREASON"
    const std::size_t newline = out.find('\n');
    run.ok = status == 0;
    run.peakKilobytes = std::atol(out.substr(0, newline).c_str());
    // A working set Wine could not give would read as 0 and pass every bound.
    EXPECT_GT(run.peakKilobytes, 0) << out;
    run.reason = newline == std::string::npos ? std::string() : out.substr(newline + 1);
    return run;
}

}  // namespace fakes
