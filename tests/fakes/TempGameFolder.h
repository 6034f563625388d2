#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace fakes {

// A game folder in a fresh temporary folder: the game's executable and an empty data\music, with
// helpers to put and read the bytes of music files. Removed with everything in it at the end.
class TempGameFolder {
public:
    explicit TempGameFolder(const std::string& base = std::filesystem::temp_directory_path()) {
        std::string pattern = base + "/grvx3-game-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed in " + base);
        }
        m_root = pattern;
        std::filesystem::create_directories(MusicDir());
        Put(m_root + "/vantor3.exe", "");
    }
    TempGameFolder(const TempGameFolder&) = delete;
    TempGameFolder& operator=(const TempGameFolder&) = delete;
    ~TempGameFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    // The folder as the editor holds it.
    const std::string& Path() const { return m_root; }
    std::string MusicDir() const { return m_root + "/data/music"; }
    std::string Music(const std::string& stem) const { return MusicDir() + "/" + stem + ".mus"; }
    std::string Backup(const std::string& stem) const {
        return MusicDir() + "/" + stem + ".orig.mus";
    }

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
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    // The names in the music folder, sorted, so a test sees any file left behind.
    std::vector<std::string> MusicFolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(MusicDir())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string m_root;
};

}  // namespace fakes
