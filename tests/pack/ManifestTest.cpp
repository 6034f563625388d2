// The manifest: what export writes reads back whole, and the names that could reach outside the
// folder a pack is unpacked to are told apart from those that cannot.
#include <gtest/gtest.h>

#include <string>

#include "pack/Manifest.h"
#include "tests/pack/PackBuilder.h"

namespace {

TEST(ManifestTest, WhatIsWrittenReadsBackWhole) {
    pack::Manifest manifest;
    manifest.ToolVersion = "grvx3-soundtrack 0.1.0";
    manifest.Slots.push_back(packtest::SlotOf(4, "nadir.mp3", "bytes"));
    manifest.Slots.back().Loudness =
        host::LoudnessFigure{.IntegratedLufs = -14.25, .TruePeakDbtp = -1.5};
    manifest.Slots.push_back(packtest::SlotOf(19, "x/zenith.mp3", ""));
    // A name that is no valid UTF-8 does not stop the manifest.
    manifest.Slots.back().Name = "Caf\xE9";
    std::string reason;
    const auto parsed = pack::ParseManifest(pack::ManifestJson(manifest), reason);
    ASSERT_TRUE(parsed.has_value()) << reason;
    EXPECT_EQ(parsed->ToolVersion, manifest.ToolVersion);
    ASSERT_EQ(parsed->Slots.size(), 2u);
    const pack::PackSlot& first = parsed->Slots[0];
    EXPECT_EQ(first.Slot, 4);
    EXPECT_EQ(first.Stem, "nadir");
    EXPECT_EQ(first.Entry, "nadir.mp3");
    EXPECT_EQ(first.Size, 5u);
    EXPECT_EQ(first.Sha256, packtest::HashOf("bytes"));
    ASSERT_TRUE(first.Loudness.has_value());
    EXPECT_EQ(first.Loudness->IntegratedLufs, -14.25);
    EXPECT_EQ(first.Loudness->TruePeakDbtp, -1.5);
    EXPECT_FALSE(parsed->Slots[1].Loudness.has_value());
    EXPECT_EQ(parsed->Slots[1].Name, "Caf\xEF\xBF\xBD");
}

TEST(ManifestTest, SHA256IsTheStandardOne) {
    // The digest of "abc" that FIPS 180-2 gives.
    EXPECT_EQ(packtest::HashOf("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(ManifestTest, ANameThatCouldLeaveThePackIsTold) {
    const struct {
        const char* name;
        bool safe;
    } kCases[] = {
        {.name = "orbit.mp3", .safe = true},
        {.name = "music/orbit.mp3", .safe = true},
        {.name = "..orbit.mp3", .safe = true},
        {.name = "../orbit.mp3", .safe = false},
        {.name = "music/../../orbit.mp3", .safe = false},
        {.name = "music/..", .safe = false},
        {.name = "/orbit.mp3", .safe = false},
        {.name = "C:orbit.mp3", .safe = false},
        {.name = "c:/orbit.mp3", .safe = false},
        {.name = "music\\orbit.mp3", .safe = false},
        {.name = "music//orbit.mp3", .safe = false},
        {.name = "./orbit.mp3", .safe = false},
        {.name = "", .safe = false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pack::UnsafeEntryName(c.name).empty(), c.safe);
    }
}

}  // namespace
