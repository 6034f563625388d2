#include "host/ToolSettings.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace host {

namespace {

std::string FigureName(int slot, std::uint64_t stockSize) {
    // Slots count from 0 but names from 1: slot 4 with 2345678 bytes gives "5-2345678".
    return std::to_string(slot + 1) + "-" + std::to_string(stockSize);
}

// The shortest text that reads back as exactly `value`, the same in every locale. A figure kept
// rounded would make the first matched change of a slot, which measured it, and every later one,
// which reads it, land on different gains and so write different bytes.
std::string Decimal(double value) {
    char buffer[32];
    const auto [end, failed] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return failed == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

bool ReadLoudnessMatching(SettingsStore& store) {
    SettingValue result;
    if (store.ReadSetting(kToolLocation, kToolKey, kMatchLoudnessValueName, "B", false, result) !=
        0) {
        return false;
    }
    const bool* on = std::get_if<bool>(&result);
    return on != nullptr && *on;
}

std::int32_t SaveLoudnessMatching(SettingsStore& store, bool on) {
    return store.WriteSetting(kToolLocation, kToolKey, kMatchLoudnessValueName, "B", on);
}

std::string FigureText(const LoudnessFigure& figure) {
    return Decimal(figure.IntegratedLufs) + " " + Decimal(figure.TruePeakDbtp);
}

std::optional<LoudnessFigure> ParseFigureText(const std::string& text) {
    const std::size_t blank = text.find(' ');
    if (blank == std::string::npos) {
        return std::nullopt;
    }
    LoudnessFigure figure;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const auto first = std::from_chars(begin, begin + blank, figure.IntegratedLufs);
    const auto second = std::from_chars(begin + blank + 1, end, figure.TruePeakDbtp);
    // Each number must fill its side of the first blank completely, so a second blank or trailing
    // characters make the whole text no figure.
    if (first.ec != std::errc() || first.ptr != begin + blank || second.ec != std::errc() ||
        second.ptr != end || !std::isfinite(figure.IntegratedLufs) ||
        !std::isfinite(figure.TruePeakDbtp)) {
        return std::nullopt;
    }
    return figure;
}

std::optional<LoudnessFigure> StoredStockFigures::Find(int slot, std::uint64_t stockSize) {
    SettingValue result;
    if (m_store.ReadSetting(kToolLocation, kStockLoudnessKey, FigureName(slot, stockSize), "S",
                            std::string(), result) != 0) {
        return std::nullopt;
    }
    return ParseFigureText(SettingText(result));
}

void StoredStockFigures::Keep(int slot, std::uint64_t stockSize, const LoudnessFigure& figure) {
    m_store.WriteSetting(kToolLocation, kStockLoudnessKey, FigureName(slot, stockSize), "S",
                         FigureText(figure));
}

}  // namespace host
