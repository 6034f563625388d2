#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host {

// The path by which the disk holds what `path` names, found as Windows finds a name: each part
// that is not there as spelt is taken as the one name of its folder that differs from it only in
// the case of ASCII letters. A game folder copied from a CD or from Windows has names such as
// VANTOR3.EXE or Data/Music/ORBIT.MUS, which the game itself, under Wine, finds in any case.
//
// The rules, part by part:
// - A path that is there as spelt is answered as it is, after one lstat and no listing.
// - Otherwise the longest leading part that is there as spelt stays, and each part after it is
//   looked up: its exact name wins where it is there, else the name that matches it in any case,
//   the first in byte order when several do ("Orbit.mus" before "oRBIT.MUS"), so every run picks
//   the same file. The spelling in upper case is the first of all where it is there, and is
//   found by an lstat; only another spelling needs the folder's listing.
// - A part that is there in no case, and every part after it, stay as given: the path then names
//   a new file under the name the caller gave it, in the folder as the disk spells it.
// - Empty parts, "." and ".." are left to the system as they are.
//
// With `listings`, each folder searched is listed once and later searches take that listing; the
// answers are the same.
class FolderListings;
std::string PathInAnyCase(const std::string& path, FolderListings* listings = nullptr);

// The listings of the folders that PathInAnyCase searched, kept for one operation. A listing is
// read again when its folder's change time or identity differs from when it was read, so a name
// made or removed since, by this process or another, is seen.
class FolderListings {
public:
    // The name in `folder` ("" for the current folder) that matches `name` in any case: `name`
    // itself when it is there, else the first such name in byte order; none when no name does or
    // the folder cannot be listed.
    std::optional<std::string> Find(const std::string& folder, const std::string& name);

private:
    struct Listing {
        bool readable = false;
        struct Stamp {
            long long device = 0, inode = 0, changeSeconds = 0, changeNanoseconds = 0,
                      modifySeconds = 0, modifyNanoseconds = 0;
            bool operator==(const Stamp&) const = default;
        } stamp;
        // The folder's names as read. A search compares lengths first, so a folder of thousands
        // of names costs less to scan for the few names an operation asks for than to index.
        std::vector<std::string> names;
    };
    std::map<std::string, Listing> m_folders;
};

}  // namespace host
