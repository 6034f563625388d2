#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fakes {

// A fresh folder, by default under the test's temporary folder, removed with everything in it at
// the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& base = ::testing::TempDir(),
                           const std::string& prefix = "grvx3-scratch-") {
        std::string pattern = base + "/" + prefix + "XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed for " + pattern);
        }
        m_root = pattern;
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    const std::string& Path() const { return m_root; }
    std::string In(const std::string& name) const { return m_root + "/" + name; }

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
        struct stat status {};
        return ::lstat(path.c_str(), &status) == 0;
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
