/*
 * Turns the comma-separated catalogue texts into lookups by slot and builds the paths of a slot's
 * files from the stems. StemOf, TitleOf and StockSizeOf share one SplitCatalogue, made by the
 * first call that needs it and constant afterwards, so the references handed out stay valid while
 * the program runs. SlotOfFileName goes the other way, from a file name back to its slot.
 */
#include "core/Catalogue.h"

#include <array>
#include <charconv>
#include <stdexcept>

namespace core {

namespace {

// The lists are split once, at first use, as start-up splits them.
struct SplitCatalogue {
    std::vector<std::string> stems = SplitList(TrackStems);
    std::vector<std::string> titles = SplitList(TrackTitles);
    std::array<std::uint64_t, kSlotCount> sizes{};

    SplitCatalogue() {
        const std::vector<std::string> sizeTexts = SplitList(StockSizes);
        for (int slot = 0; slot < kSlotCount; ++slot) {
            const std::string& text = sizeTexts.at(static_cast<std::size_t>(slot));
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), sizes[slot]);
            // Parsing must succeed and use up the whole text, so an empty piece, a blank, a sign
            // or a number too large for 64 bits stops the construction.
            if (error != std::errc() || end != text.data() + text.size()) {
                throw std::logic_error("stock size is not a decimal number: " + text);
            }
        }
    }
};

const SplitCatalogue& Catalogue() {
    // Built once even when threads arrive together; if the constructor throws, the next call tries
    // again.
    static const SplitCatalogue catalogue;
    return catalogue;
}

// Windows reads "/" between folders as it reads "\"; on Linux "/" is the only separator.
bool IsSeparator(char c) {
    return c == kPathSeparator || c == '/';
}

}  // namespace

// GRVX3_WINDOWS_PATHS comes from the build, 1 for the Windows programs and 0 for the Linux ones.
extern const char kPathSeparator = GRVX3_WINDOWS_PATHS ? '\\' : '/';

std::vector<std::string> SplitList(std::string_view list) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        // "a,b," gives "a", "b" and "", and an empty list gives one empty piece.
        if (comma == std::string::npos) {
            pieces.emplace_back(list.substr(start));
            return pieces;
        }
        pieces.emplace_back(list.substr(start, comma - start));
        start = comma + 1;
    }
}

const std::string& StemOf(int slot) {
    // The cast makes a negative slot a huge index, so at() throws instead of reading outside the
    // list.
    return Catalogue().stems.at(static_cast<std::size_t>(slot));
}

const std::string& TitleOf(int slot) {
    return Catalogue().titles.at(static_cast<std::size_t>(slot));
}

std::uint64_t StockSizeOf(int slot) {
    return Catalogue().sizes.at(static_cast<std::size_t>(slot));
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder + kPathSeparator + name;
}

std::string MusicFolder(const std::string& gameFolder) {
    return JoinPath(JoinPath(gameFolder, "data"), "music") + kPathSeparator;
}

std::string MusicFile(const std::string& gameFolder, const std::string& stem) {
    return MusicFolder(gameFolder) + stem + ".mus";
}

std::string BackupFile(const std::string& gameFolder, const std::string& stem) {
    return MusicFolder(gameFolder) + stem + ".orig.mus";
}

std::string FileNameOf(const std::string& path) {
    // The index runs one past the character tested, so the unsigned count can stop at 0. For
    // "a/b.mus" it stops at 2 and returns "b.mus"; a path ending in a separator gives an empty
    // name.
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsSeparator(path[i - 1])) {
            return path.substr(i);
        }
    }
    return path;
}

std::optional<int> SlotOfFileName(const std::string& fileName) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (StemOf(slot) + ".mus" == fileName) {
            return slot;
        }
    }
    return std::nullopt;
}

}  // namespace core
