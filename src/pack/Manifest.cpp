/*
 * Turns a pack's list of slots into JSON text and back, and refuses text that breaks the rules.
 * ParseManifest checks from the outside in: a JSON object, the format version, the slot list, then
 * each record through ParseSlot, while it enforces the rules that span several records itself. One
 * bad record refuses the whole manifest. A failure returns nullopt with reason set to a phrase
 * that the caller puts into its refusal. ManifestJson checks nothing, so its caller must hand it
 * sound slots.
 */
#include "pack/Manifest.h"

#include <nlohmann/json.hpp>

#include <set>

#include "core/Catalogue.h"

namespace pack {

namespace {

using Json = nlohmann::json;

// Upper-case digits fail here, because VerifyPack compares this text as it stands with a digest in
// lower-case hex.
bool IsSha256(const std::string& text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The slot's record, or why it cannot be one. Sizes and slots are checked as the integers JSON
// gives, so that a fraction, a negative or a huge number is told as what it is.
std::optional<PackSlot> ParseSlot(const Json& record, std::string& reason) {
    if (!record.is_object()) {
        reason = "a slot's record is no object";
        return std::nullopt;
    }
    const auto slot = record.find("slot");
    const auto stem = record.find("stem");
    const auto file = record.find("file");
    const auto size = record.find("size");
    const auto sha = record.find("sha256");
    // The tests run left to right, so no iterator is dereferenced before it is known not to be the
    // end. A size of 5.0 or -5 is refused, since neither parses as an unsigned integer.
    if (slot == record.end() || !slot->is_number_integer() || stem == record.end() ||
        !stem->is_string() || file == record.end() || !file->is_string() || size == record.end() ||
        !size->is_number_unsigned() || sha == record.end() || !sha->is_string()) {
        reason = "a slot's record lacks its slot, stem, file, size or sha256";
        return std::nullopt;
    }
    const std::int64_t number = slot->get<std::int64_t>();
    if (number < 1 || number > core::kSlotCount) {
        reason = "it names slot " + std::to_string(number) + ", and the slots are 1 to 20";
        return std::nullopt;
    }
    PackSlot result;
    result.Slot = static_cast<int>(number - 1);
    result.Stem = stem->get<std::string>();
    result.Entry = file->get<std::string>();
    result.Size = size->get<std::uint64_t>();
    result.Sha256 = sha->get<std::string>();
    if (result.Stem != core::StemOf(result.Slot)) {
        reason = "slot " + std::to_string(number) + " is given the stem \"" + result.Stem +
                 "\", and its stem is \"" + core::StemOf(result.Slot) + "\"";
        return std::nullopt;
    }
    if (const std::string unsafe = UnsafeEntryName(result.Entry); !unsafe.empty()) {
        reason = "slot " + std::to_string(number) + "'s file \"" + result.Entry + "\" " + unsafe;
        return std::nullopt;
    }
    if (result.Size > kMostEntryBytes) {
        reason = "slot " + std::to_string(number) + "'s file is larger than 256 MB";
        return std::nullopt;
    }
    if (!IsSha256(result.Sha256)) {
        reason = "slot " + std::to_string(number) + "'s sha256 is no SHA-256 in hex";
        return std::nullopt;
    }
    // The name and the loudness are optional: a missing or ill-typed one keeps its default and
    // does not refuse the slot.
    if (const auto name = record.find("name"); name != record.end() && name->is_string()) {
        result.Name = name->get<std::string>();
    }
    if (const auto loudness = record.find("loudness"); loudness != record.end()) {
        // On a value that is no object, find answers end(), so these lookups may come before
        // is_object is tested. One figure without the other is dropped.
        const auto lufs = loudness->find("integrated_lufs");
        const auto peak = loudness->find("true_peak_dbtp");
        if (loudness->is_object() && lufs != loudness->end() && lufs->is_number() &&
            peak != loudness->end() && peak->is_number()) {
            result.Loudness = host::LoudnessFigure{.IntegratedLufs = lufs->get<double>(),
                                                   .TruePeakDbtp = peak->get<double>()};
        }
    }
    return result;
}

}  // namespace

// The answer is a phrase to follow the quoted name, and the first test that matches decides it.
std::string UnsafeEntryName(const std::string& name) {
    if (name.empty()) {
        return "is empty";
    }
    if (name.find('\\') != std::string::npos) {
        return "holds a backslash";
    }
    if (name.front() == '/') {
        return "is an absolute path";
    }
    if (name.size() >= 2 && name[1] == ':') {
        return "starts with a drive letter";
    }
    if (name.find('\0') != std::string::npos) {
        return "holds a NUL byte";
    }
    // Walks the parts between slashes. For "a/../b" the first part is "a", then start is 2 and the
    // part ".." refuses the name. A trailing slash leaves start at the name's length, where substr
    // gives an empty part, so "music/" is refused too.
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find('/', start);
        const std::string part = name.substr(start, end == std::string::npos ? end : end - start);
        if (part == "..") {
            return "climbs out of the pack with \"..\"";
        }
        if (part.empty() || part == ".") {
            return "has an empty part";
        }
        if (end == std::string::npos) {
            return {};
        }
        start = end + 1;
    }
}

std::string ManifestJson(const Manifest& manifest) {
    Json slots = Json::array();
    for (const PackSlot& slot : manifest.Slots) {
        Json record = {{"slot", slot.Slot + 1}, {"stem", slot.Stem},     {"file", slot.Entry},
                       {"size", slot.Size},     {"sha256", slot.Sha256}, {"name", slot.Name}};
        if (slot.Loudness) {
            record["loudness"] = {{"integrated_lufs", slot.Loudness->IntegratedLufs},
                                  {"true_peak_dbtp", slot.Loudness->TruePeakDbtp}};
        }
        slots.push_back(std::move(record));
    }
    const Json document = {
        {"format", manifest.FormatVersion}, {"tool", manifest.ToolVersion}, {"slots", slots}};
    // Without the replace handler, dump throws on a string that is not valid UTF-8, and a bad
    // display name would stop the export.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<Manifest> ParseManifest(std::string_view json, std::string& reason) {
    // With exceptions turned off, text that is not JSON gives a discarded value instead of a
    // throw.
    const Json document = Json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        reason = std::string(kManifestName) + " is no JSON object";
        return std::nullopt;
    }
    const auto format = document.find("format");
    if (format == document.end() || !format->is_number_integer()) {
        reason = std::string(kManifestName) + " gives no format version";
        return std::nullopt;
    }
    // Checked before the slots are looked at, so that a pack of another format is told as such and
    // not as a faulty list.
    if (format->get<std::int64_t>() != kFormatVersion) {
        reason = "its format version " + format->dump() + " is unknown to this version, which " +
                 "reads version " + std::to_string(kFormatVersion);
        return std::nullopt;
    }
    const auto slots = document.find("slots");
    if (slots == document.end() || !slots->is_array()) {
        reason = std::string(kManifestName) + " lists no slots";
        return std::nullopt;
    }
    Manifest manifest;
    if (const auto tool = document.find("tool"); tool != document.end() && tool->is_string()) {
        manifest.ToolVersion = tool->get<std::string>();
    }
    std::set<int> seen;
    std::set<std::string> entries;
    std::uint64_t total = 0;
    for (const Json& record : *slots) {
        std::optional<PackSlot> slot = ParseSlot(record, reason);
        if (!slot) {
            return std::nullopt;
        }
        if (!seen.insert(slot->Slot).second) {
            reason = "it names slot " + std::to_string(slot->Slot + 1) + " twice";
            return std::nullopt;
        }
        if (!entries.insert(slot->Entry).second) {
            reason = "it gives the file \"" + slot->Entry + "\" to two slots";
            return std::nullopt;
        }
        // The sum cannot wrap: ParseSlot holds each size to 256 MB and the total is checked after
        // each addition. Eight files of 268435456 bytes make exactly 2147483648 and pass; one more
        // byte in a ninth file is refused.
        total += slot->Size;
        if (total > kMostPackBytes) {
            reason = "its files add up to more than 2 GB";
            return std::nullopt;
        }
        manifest.Slots.push_back(std::move(*slot));
    }
    return manifest;
}

}  // namespace pack
