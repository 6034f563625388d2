#pragma once

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

// The build machine's shell, through which the audio tests make their fixtures with Debian's ffmpeg
// program and read written files back with it. The Windows tests get their own by the same names.

namespace fakes {

// The output of a shell command, standard error included; throws when it fails.
inline std::string Shell(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    if (!pipe) {
        throw std::runtime_error("cannot run " + command);
    }
    std::string out;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) {
        out.append(buffer, got);
    }
    if (pclose(pipe.release()) != 0) {
        throw std::runtime_error(command + " failed: " + out);
    }
    return out;
}

// `text` as one word of a shell command.
inline std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace fakes
