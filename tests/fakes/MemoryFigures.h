#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "host/StockFigures.h"

namespace fakes {

// Stock figures kept in memory, as the settings store keeps them.
class MemoryFigures : public host::StockFigures {
public:
    std::optional<host::LoudnessFigure> Find(int slot, std::uint64_t size) override {
        const auto found = kept.find({slot, size});
        return found == kept.end() ? std::nullopt : std::optional(found->second);
    }
    void Keep(int slot, std::uint64_t size, const host::LoudnessFigure& figure) override {
        kept[{slot, size}] = figure;
    }
    std::map<std::pair<int, std::uint64_t>, host::LoudnessFigure> kept;
};

}  // namespace fakes
