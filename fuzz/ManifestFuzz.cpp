// The reader of a pack's manifest (pack/Manifest.h), whose text comes from strangers. Two
// properties:
// - whatever the text, the reader never fails, and a manifest it takes names each slot once,
//   with the slot's own stem, entry names that stay inside the pack and sizes under the caps;
// - a manifest it takes reads back the same once written again.
//
// Input: the whole input is the manifest's text.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "FuzzInput.h"
#include "core/Catalogue.h"
#include "pack/Manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string reason;
    const auto manifest =
        pack::ParseManifest(std::string(reinterpret_cast<const char*>(data), size), reason);
    if (!manifest) {
        FUZZ_CHECK(!reason.empty());
        return 0;
    }
    std::set<int> slots;
    std::uint64_t total = 0;
    for (const pack::PackSlot& slot : manifest->Slots) {
        FUZZ_CHECK(slot.Slot >= 0 && slot.Slot < core::kSlotCount);
        FUZZ_CHECK(slots.insert(slot.Slot).second);
        FUZZ_CHECK(slot.Stem == core::StemOf(slot.Slot));
        FUZZ_CHECK(pack::UnsafeEntryName(slot.Entry).empty());
        FUZZ_CHECK(slot.Size <= pack::kMostEntryBytes);
        total += slot.Size;
    }
    FUZZ_CHECK(total <= pack::kMostPackBytes);

    const auto again = pack::ParseManifest(pack::ManifestJson(*manifest), reason);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->Slots.size() == manifest->Slots.size());
    for (std::size_t i = 0; i < manifest->Slots.size(); ++i) {
        const pack::PackSlot& first = manifest->Slots[i];
        const pack::PackSlot& second = again->Slots[i];
        FUZZ_CHECK(first.Slot == second.Slot && first.Entry == second.Entry &&
                   first.Size == second.Size && first.Sha256 == second.Sha256);
    }
    return 0;
}
