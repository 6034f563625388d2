#pragma once

#include <string>

#include "fakes/ID3Builder.h"
#include "fakes/Mp3Frames.h"

namespace fakes {

// Two soundtracks to tell apart, file by file: each slot's MP3 of the old one and of the new
// one, of lengths of their own and named by an ID3v1 tag, "Band - Old 3" and "Band - New 3".
inline std::string OldTrack(int slot) {
    return Mp3Audio('o', 3000 + static_cast<std::size_t>(slot)) +
           ID3v1Tag("Old " + std::to_string(slot), "Band");
}

inline std::string NewTrack(int slot) {
    return Mp3Audio('n', 5000 + static_cast<std::size_t>(slot)) +
           ID3v1Tag("New " + std::to_string(slot), "Band");
}

}  // namespace fakes
