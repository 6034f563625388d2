#pragma once

#include <string>

namespace host {

// The path by which the disk holds what `path` names, found as Windows finds a name: each part
// that is not there as spelt is taken as the one name of its folder that differs from it only in
// the case of ASCII letters. A game folder copied from a CD or from Windows has names such as
// VANTOR3.EXE or Data/Music/ORBIT.MUS, which the game itself, under Wine, finds in any case.
//
// The rules, part by part:
// - A path that is there as spelt is answered as it is, after one lstat and no listing.
// - Otherwise the longest leading part that is there as spelt stays, and each part after it is
//   looked up in its folder's listing: its exact name wins where it is there, else the name that
//   matches it in any case, the first in byte order when several do ("Orbit.mus" before
//   "oRBIT.MUS"), so every run picks the same file.
// - A part that is there in no case, and every part after it, stay as given: the path then names
//   a new file under the name the caller gave it, in the folder as the disk spells it.
// - Empty parts, "." and ".." are left to the system as they are.
std::string PathInAnyCase(const std::string& path);

}  // namespace host
