#pragma once

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fakes/PlatformFacts.h"

namespace fakes {

// A fresh folder, by default under the test's temporary folder, removed with everything in it at
// the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& base = ::testing::TempDir(),
                           const std::string& prefix = "grvx3-scratch-") {
        // A name nobody holds yet: create_directory answers false for a folder that exists.
        std::random_device seed;
        std::mt19937_64 random(seed());
        const std::string folder =
            base.empty() || base.back() == '/' || base.back() == '\\' ? base : base + kSeparator;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string candidate = folder + prefix + std::to_string(random() % 1000000000);
            std::error_code failed;
            if (std::filesystem::create_directory(candidate, failed)) {
                m_root = candidate;
                return;
            }
            if (failed) {
                throw std::runtime_error("cannot make " + candidate + ": " + failed.message());
            }
        }
        throw std::runtime_error("no free scratch folder name in " + base);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    const std::string& Path() const { return m_root; }
    std::string In(const std::string& name) const { return m_root + kSeparator + name; }

    static void Put(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            throw std::runtime_error("cannot write " + path);
        }
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            return "<missing>";
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    static bool Exists(const std::string& path) {
        std::error_code failed;
        return std::filesystem::exists(std::filesystem::symlink_status(path, failed));
    }

    // The permission bits of a file or folder, e.g. 0600.
    static unsigned Mode(const std::string& path) {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0) {
            return 0xFFFFFFFFu;
        }
        return status.st_mode & 07777;
    }

    // The names in a folder, sorted, so a test sees any file left behind.
    static std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Everything below a folder by its path relative to it: each file with its bytes, each
    // folder with the text "<folder>", so that a test sees any change, addition or removal.
    static std::map<std::string, std::string> Tree(const std::string& folder) {
        std::map<std::string, std::string> tree;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            const std::string path = entry.path().string();
            tree[path.substr(folder.size() + 1)] =
                entry.is_directory() ? std::string("<folder>") : Read(path);
        }
        return tree;
    }

private:
    std::string m_root;
};

}  // namespace fakes
