#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

inline constexpr int kSlotCount = 20;

// The three catalogue lists as the constant texts they are kept in: every element followed by a
// comma, the last one too. Constant-initialised, so they are usable during static initialisation.
extern const std::string_view TrackStems;
extern const std::string_view TrackTitles;
extern const std::string_view StockSizes;

// Splits a list text at every ",": 20 elements then an empty 21st piece for a catalogue list.
std::vector<std::string> SplitList(std::string_view list);

// Element `slot` (0..19) of each list.
const std::string& StemOf(int slot);
const std::string& TitleOf(int slot);
std::uint64_t StockSizeOf(int slot);

// What the core and the window put between a folder and a name in the paths they build: "\" on
// Windows, "/" on Linux, where "\" is an ordinary character of a file name. The build chooses it.
extern const char kPathSeparator;

// `name` inside `folder`: the two joined by kPathSeparator. Nothing is normalised, so a folder
// that ends in a separator gives a doubled one.
std::string JoinPath(const std::string& folder, const std::string& name);

// The music folder (with a separator at its end) and the slot files, joined by JoinPath.
std::string MusicFolder(const std::string& gameFolder);
std::string MusicFile(const std::string& gameFolder, const std::string& stem);
std::string BackupFile(const std::string& gameFolder, const std::string& stem);

// The text after the last separator of a path, the whole path when it holds none. On Windows "\"
// and "/" both separate; on Linux only "/" does, and a "\" belongs to the name.
std::string FileNameOf(const std::string& path);

// The first slot whose stem followed by ".mus" equals `fileName` exactly, if any.
std::optional<int> SlotOfFileName(const std::string& fileName);

}  // namespace core
