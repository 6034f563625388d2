#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/SettingsStore.h"
#include "host/StockFigures.h"

namespace host {

// The tool's own entries in the settings store, apart from the game's: the user's choice of
// loudness matching and the stock tracks' loudness figures.
inline constexpr const char* kToolLocation = "HKCU";
inline constexpr const char* kToolKey = "Software\\GRVX3 Soundtrack Editor";
inline constexpr const char* kMatchLoudnessValueName = "MatchLoudness";
inline constexpr const char* kStockLoudnessKey = "Software\\GRVX3 Soundtrack Editor\\StockLoudness";

// Whether a replacement is brought to its slot's stock loudness; off when nothing is stored or the
// store cannot be read, so a replacement stays byte for byte the chosen MP3 file.
bool ReadLoudnessMatching(SettingsStore& store);

// Stores the choice; answers the store's code, 0 when it took it.
std::int32_t SaveLoudnessMatching(SettingsStore& store, bool on);

// The stock figures kept below kStockLoudnessKey, one text value a slot and size, named as
// "5-2345678" and holding "-18.25 -0.40" (integrated loudness, true peak).
class StoredStockFigures : public StockFigures {
public:
    explicit StoredStockFigures(SettingsStore& store) : m_store(store) {}
    std::optional<LoudnessFigure> Find(int slot, std::uint64_t stockSize) override;
    void Keep(int slot, std::uint64_t stockSize, const LoudnessFigure& figure) override;

private:
    SettingsStore& m_store;
};

// A figure's stored text, and the figure of a stored text (none for any other text).
std::string FigureText(const LoudnessFigure& figure);
std::optional<LoudnessFigure> ParseFigureText(const std::string& text);

}  // namespace host
