// What finding a name in any case costs: times lookups of a slot's music file in a game folder
// whose names are upper case, against the same lookup of an exact name.
// Usage: build/bin/any_case_path_bench [ROUNDS]   (default ROUNDS: 20000)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "host/posix/AnyCasePath.h"
#include "host/posix/PosixFileSystem.h"

namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& path) {
    std::ofstream(path) << "x";
}

// Microseconds a call of `lookup` takes, averaged over `rounds` calls.
double Time(int rounds, const std::function<void()>& lookup) {
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        lookup();
    }
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
    const fs::path root =
        fs::temp_directory_path() / ("grvx3-any-case-bench-" + std::to_string(::getpid()));
    fs::create_directories(root / "Game" / "DATA" / "MUSIC");
    fs::create_directories(root / "Game" / "data" / "music");
    Touch(root / "Game" / "data" / "music" / "orbit.mus");
    // The music folder of a game: its 20 slots, their backups and the lock file.
    for (int slot = 0; slot < 20; ++slot) {
        Touch(root / "Game" / "DATA" / "MUSIC" / ("TRACK" + std::to_string(slot) + ".MUS"));
        Touch(root / "Game" / "DATA" / "MUSIC" / ("TRACK" + std::to_string(slot) + ".ORIG.MUS"));
    }
    Touch(root / "Game" / "DATA" / "MUSIC" / "ORBIT.MUS");
    // A crowded folder: 2000 names before the one looked for.
    fs::create_directories(root / "Crowded");
    for (int i = 0; i < 2000; ++i) {
        Touch(root / "Crowded" / ("FILE" + std::to_string(i) + ".MUS"));
    }
    Touch(root / "Crowded" / "ORBIT.MUS");

    const std::string exact = (root / "Game" / "data" / "music" / "orbit.mus").string();
    const std::string lastPart = (root / "Game" / "DATA" / "MUSIC" / "orbit.mus").string();
    const std::string threeParts = (root / "Game" / "Data" / "Music" / "orbit.mus").string();
    const std::string crowded = (root / "Crowded" / "orbit.mus").string();
    const std::string missing = (root / "Game" / "DATA" / "MUSIC" / "comet.mus").string();

    // Each lookup is checked once before it is timed, so that a wrong answer fails the benchmark
    // instead of showing as a fast time.
    const std::string onDisk = (root / "Game" / "DATA" / "MUSIC" / "ORBIT.MUS").string();
    const std::pair<std::string, std::string> answers[] = {
        {exact, exact},
        {lastPart, onDisk},
        {threeParts, onDisk},
        {missing, missing},
        {crowded, (root / "Crowded" / "ORBIT.MUS").string()},
    };
    host::FolderListings listings;
    for (const auto& [asked, expected] : answers) {
        for (const std::string& found :
             {host::PathInAnyCase(asked), host::PathInAnyCase(asked, &listings)}) {
            if (found != expected) {
                std::fprintf(stderr, "bench: %s was found as %s, not %s\n", asked.c_str(),
                             found.c_str(), expected.c_str());
                fs::remove_all(root);
                return 1;
            }
        }
    }

    host::PosixFileSystem files;
    if (!files.FileExists(exact) || !files.FileExists(threeParts)) {
        std::fprintf(stderr, "bench: FileExists did not find the music file\n");
        fs::remove_all(root);
        return 1;
    }
    std::printf("rounds: %d\n", rounds);
    std::printf("%-46s %8.2f us\n", "PathInAnyCase, exact name",
                Time(rounds, [&] { host::PathInAnyCase(exact); }));
    std::printf("%-46s %8.2f us\n", "PathInAnyCase, file name in other case",
                Time(rounds, [&] { host::PathInAnyCase(lastPart); }));
    std::printf("%-46s %8.2f us\n", "PathInAnyCase, three parts in other case",
                Time(rounds, [&] { host::PathInAnyCase(threeParts); }));
    std::printf("%-46s %8.2f us\n", "PathInAnyCase, new name (found in no case)",
                Time(rounds, [&] { host::PathInAnyCase(missing); }));
    std::printf("%-46s %8.2f us\n", "PathInAnyCase, other case among 2000 names",
                Time(rounds / 10 + 1, [&] { host::PathInAnyCase(crowded); }));
    std::printf("%-46s %8.2f us\n", "the same from one shared listing",
                Time(rounds, [&] { host::PathInAnyCase(crowded, &listings); }));
    std::printf("%-46s %8.2f us\n", "FileExists, exact name",
                Time(rounds, [&] { files.FileExists(exact); }));
    std::printf("%-46s %8.2f us\n", "FileExists, three parts in other case",
                Time(rounds, [&] { files.FileExists(threeParts); }));
    fs::remove_all(root);
    return 0;
}
