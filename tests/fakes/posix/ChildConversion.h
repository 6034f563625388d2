#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "audio/ffmpeg/FfmpegAudioConverter.h"

// A conversion in a process of its own, which does nothing else, so that its peak memory is the
// conversion's: the memory tests hold it under their limit. The Windows tests get their own by the
// same names.

namespace fakes {

struct ChildConversion {
    bool ok = false;
    std::string reason;
    long peakKilobytes = 0;
};

// Converts `source` in a process of its own, which does nothing else, so that its peak resident
// memory is the conversion's: the parent holds no audio of its own.
inline ChildConversion ConvertInChild(const std::string& source, const std::string& target,
                                      const host::StreamFormat& stock, std::optional<double> lufs) {
    int pipe[2];
    EXPECT_EQ(::pipe(pipe), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(pipe[0]);
        audio::FfmpegAudioConverter converter;
        host::ConvertRequest request;
        request.Source = source;
        request.Target = target;
        request.Format = stock;
        request.TargetLufs = lufs;
        const host::AudioResult result = converter.Convert(request);
        const bool told = write(pipe[1], result.Reason.data(), result.Reason.size()) ==
                          static_cast<ssize_t>(result.Reason.size());
        _exit(told ? (result.Ok ? 0 : 1) : 2);
    }
    close(pipe[1]);
    ChildConversion run;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(pipe[0], buffer, sizeof buffer)) > 0) {
        run.reason.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipe[0]);
    int status = 0;
    rusage usage{};
    EXPECT_EQ(wait4(child, &status, 0, &usage), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 2) << "the child ended otherwise";
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakKilobytes = usage.ru_maxrss;
    return run;
}

}  // namespace fakes
