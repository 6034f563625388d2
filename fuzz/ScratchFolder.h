#pragma once

// The private scratch folder of the fuzz targets that need files, which test the Linux back ends
// only (fuzz/targets.txt).

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

// A folder of this process's own, made on first use and removed when the process ends. It lies in
// shared memory where there is some, because the layers under test flush every write to disk.
inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        std::error_code error;
        const std::string base =
            std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/grvx3-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        static const std::string made = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return pattern;
    }();
    return folder;
}

}  // namespace fuzz
