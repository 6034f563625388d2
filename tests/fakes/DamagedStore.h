#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace fakes {

// Damaged forms of the bytes of a sound settings database, each with its name: cut short at
// lengths inside its header, at a page boundary and inside a page, or with whole pages
// overwritten by garbage. The database must span at least two pages.
inline std::vector<std::pair<std::string, std::string>> DamagedCopies(const std::string& sound) {
    const std::size_t pageSize =
        (static_cast<unsigned char>(sound[16]) << 8) | static_cast<unsigned char>(sound[17]);
    const std::size_t pages = sound.size() / pageSize;
    std::vector<std::pair<std::string, std::string>> copies;
    for (const std::size_t length : {std::size_t{1}, std::size_t{99}, pageSize, sound.size() / 2,
                                     sound.size() - pageSize, sound.size() - 1}) {
        copies.emplace_back("cut at " + std::to_string(length), sound.substr(0, length));
    }
    std::mt19937 random(1009);
    for (const std::size_t page : {std::size_t{2}, pages / 2, pages}) {
        std::string copy = sound;
        for (std::size_t i = (page - 1) * pageSize; i < page * pageSize; ++i) {
            copy[i] = static_cast<char>(random());
        }
        copies.emplace_back("garbage in page " + std::to_string(page), copy);
    }
    return copies;
}

}  // namespace fakes
