// How long the search of the user's Wine prefixes for the game's entry takes: a home with
// COUNT prefixes in Steam's, Lutris's and Bottles's places, each with a system.reg of about
// BYTES bytes laid out as Wine writes one, the game's entry in the last prefix only, so that
// every registry file is read. Prints the median and the slowest of ROUNDS searches, each with a
// fresh list of prefixes as a program start has. With REGISTRY, a system.reg of a real prefix,
// the prefixes without the game have a copy of it instead.
//   prefix_scan [COUNT] [BYTES] [ROUNDS] [REGISTRY]   (defaults: 50 1700000 21)
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/posix/WinePrefixes.h"

namespace {

// Key sections like a fresh prefix's: class registrations with a default value and a threading
// model, about 190 bytes each, in the order Wine writes them.
std::string RegistryText(std::size_t bytes, bool withGame) {
    std::string text =
        "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";
    char section[256];
    for (unsigned i = 0; text.size() < bytes; ++i) {
        std::snprintf(
            section, sizeof section,
            "[Software\\\\Classes\\\\CLSID\\\\{%08X-0000-0000-C000-000000000046}\\\\"
            "InprocServer32] 1700000000\n#time=1da0c0d0e0f0a0b\n"
            "@=\"C:\\\\windows\\\\system32\\\\ole%u.dll\"\n\"ThreadingModel\"=\"Both\"\n\n",
            i, i);
        text += section;
    }
    if (withGame) {
        text +=
            "[Software\\\\Wow6432Node\\\\Norvane\\\\GRVX3PC] 1700000000\n#time=1da0c0d0e0f0a0b\n"
            "\"InstallPath\"=\"C:\\\\Games\\\\GRVX3\"\n\n";
    }
    return text;
}

void Put(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

void MakePrefix(const std::string& folder, const std::string& registry) {
    std::filesystem::create_directories(folder + "/drive_c/Games/GRVX3");
    std::filesystem::create_directories(folder + "/dosdevices");
    std::filesystem::create_directory_symlink("../drive_c", folder + "/dosdevices/c:");
    Put(folder + "/system.reg", registry);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 50;
    const std::size_t bytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1700000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 21;
    char pattern[] = "/tmp/prefix-scan-XXXXXX";
    if (count < 1 || rounds < 1 || ::mkdtemp(pattern) == nullptr) {
        std::fprintf(stderr, "usage: prefix_scan [COUNT] [BYTES] [ROUNDS] [REGISTRY]\n");
        return 2;
    }
    const std::string home = pattern;
    std::string plain = RegistryText(bytes, false);
    if (argc > 4) {
        std::ifstream real(argv[4], std::ios::binary);
        plain.assign(std::istreambuf_iterator<char>(real), std::istreambuf_iterator<char>());
        if (plain.empty()) {
            std::fprintf(stderr, "prefix_scan: cannot read %s\n", argv[4]);
            return 2;
        }
    }
    std::string last;
    for (int i = 0; i < count; ++i) {
        std::string folder;
        switch (i % 3) {
            case 0:
                folder = home + "/.local/share/Steam/steamapps/compatdata/" +
                         std::to_string(1000 + i) + "/pfx";
                break;
            case 1:
                folder = home + "/Games/game-" + std::to_string(1000 + i);
                break;
            default:
                folder = home + "/.local/share/bottles/bottles/bottle-" + std::to_string(1000 + i);
                break;
        }
        MakePrefix(folder, i + 1 == count ? RegistryText(bytes, true) : plain);
        last = folder;
    }
    Put(last + "/drive_c/Games/GRVX3/vantor3.exe", "MZ");

    std::vector<double> took;
    std::string found;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        // As the programs have it: the game's entry serves where its folder holds the game.
        host::WinePrefixes prefixes(
            home, "", [](const std::string&, const std::string&, const std::string& folder) {
                struct stat status {};
                return ::stat((folder + "/vantor3.exe").c_str(), &status) == 0;
            });
        const auto value = prefixes.Read(0x80000002, "Software\\Norvane\\GRVX3PC", "InstallPath");
        const auto end = std::chrono::steady_clock::now();
        took.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        found = value ? value->Data : "<none>";
    }
    std::sort(took.begin(), took.end());
    std::printf("%d prefixes of %zu bytes: median %.2f ms, slowest %.2f ms over %d searches\n",
                count, plain.size(), took[took.size() / 2], took.back(), rounds);
    std::printf("found: %s\n", found.c_str());
    std::filesystem::remove_all(home);
    return found == last + "/drive_c/Games/GRVX3" ? 0 : 1;
}
