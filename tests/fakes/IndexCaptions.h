#pragma once

#include <array>

#include "core/Catalogue.h"

namespace fakes {

// The number labels' captions as the window shows them, written out rather than worked out, so
// that a view test cannot agree with the window's design on a wrong rule: two digits, a blank and
// a colon, but a dash after 09.
inline constexpr std::array<const char*, core::kSlotCount> kIndexCaptions = {
    "01 :", "02 :", "03 :", "04 :", "05 :", "06 :", "07 :", "08 :", "09 -", "10 :",
    "11 :", "12 :", "13 :", "14 :", "15 :", "16 :", "17 :", "18 :", "19 :", "20 :",
};

}  // namespace fakes
