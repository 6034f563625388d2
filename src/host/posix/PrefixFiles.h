#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The small reads of the folders and files in which Wine and its launchers keep their prefixes,
// which are none of the tool's own: each file is read only when it is an ordinary one, and only up
// to a limit that fits its kind.
namespace host::wine {

// Whether `path` is a regular file, a folder, an executable regular file; a link counts as what it
// leads to.
bool IsFile(const std::string& path);
bool IsFolder(const std::string& path);
bool IsExecutable(const std::string& path);

// How much of each kind of file of the launchers' is read: far beyond what a launcher writes,
// so that a larger file is none of theirs, and no file can make the search take more memory.
// libraryfolders.vdf, a Lutris or Heroic game file and a bottle.yml each hold a few kilobytes.
constexpr std::size_t kLauncherFileLimit = std::size_t{16} << 20;
// Steam's config_info holds a version and a few paths, each costing a look at the disk.
constexpr std::size_t kConfigInfoLimit = std::size_t{64} << 10;
// An appmanifest_*.acf holds a few kilobytes; a library may hold hundreds of them.
constexpr std::size_t kAppManifestLimit = std::size_t{1} << 20;
// A system.reg is mapped, not read, and holds some megabytes.
constexpr std::size_t kRegistryFileLimit = std::size_t{256} << 20;

// A descriptor open for reading on `path` and its size in `size`, when `path` is an ordinary file
// (a link to one counts as one) of at most `limit` bytes; -1 otherwise. A FIFO, a device, a socket
// or a folder is refused without being waited on or read.
int OpenOrdinaryFile(const std::string& path, std::size_t limit, std::size_t& size);

// The whole of the ordinary file `path`, as OpenOrdinaryFile takes it, or nothing when it cannot
// be read or holds more than `limit` bytes by the time it is read.
std::optional<std::string> ReadOrdinaryFile(const std::string& path, std::size_t limit);

// The folders in `folder`, links to folders included, in byte order of their names.
std::vector<std::string> FoldersIn(const std::string& folder);

// The paths of the files in `folder` whose names end in `suffix`: a launcher's game files.
std::vector<std::string> FilesIn(const std::string& folder, const std::string& suffix);

// The path with its links resolved; `path` itself when it cannot be.
std::string Canonical(const std::string& path);

// A path from a launcher's file: "~" at its start is the home folder.
std::string FromHome(const std::string& path, const std::string& home);

}  // namespace host::wine
