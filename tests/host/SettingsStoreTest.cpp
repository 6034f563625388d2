/*
 * Drives SettingsStore over recording fakes of the registry, the profile (ini) functions and the
 * file search, and compares its answers as well as the calls it makes. A location is resolved
 * first: one of six abbreviations gives a registry root, a file that the search finds gives 1 for
 * an ini file, and 0 ends in answer 99. From there a registry access opens or creates a key,
 * queries or sets, and closes it again, while an ini access comes down to a single profile call.
 * The answer is normally that of a system call; 99 is the store's own.
 */
#include "host/SettingsStore.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "fakes/FakeRegistryApi.h"

namespace {

using fakes::RecordingRegistryApi;
using host::SettingsStore;
using host::SettingValue;
using Bytes = std::vector<std::uint8_t>;

// Root handles as 32-bit numbers, equal to what ResolveRoot gives for HKCR and HKLM, so that a
// recorded open or create can be checked for the root it was handed.
constexpr RecordingRegistryApi::Key kHkcr = 0x80000000;
constexpr RecordingRegistryApi::Key kHklm = 0x80000002;
const std::string kGameKey = "Software\\Norvane\\GRVX3PC";
const std::string kIniFile = "C:\\Games\\GRVX3\\settings.ini";

// Copies the bytes as they are and adds no NUL. A caller that wants one must put it into the
// string with an explicit length: std::string("-42\0", 4) gives four bytes, while "ab" gives two.
Bytes BytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}
// Goes through std::string on purpose: a bare literal is a pointer, and a pointer can convert to
// bool, which SettingValue holds as well.
SettingValue Text(const std::string& text) {
    return SettingValue(text);
}

// The store over fakes that record each call, to check the order and the arguments of its calls.
class SettingsStoreCallsTest : public ::testing::Test {
protected:
    // The ini file is the only file the search knows, so another location that is no abbreviation
    // resolves to 0.
    SettingsStoreCallsTest() { search.files = {kIniFile}; }

    // The fakes stand before the store because members are initialised in the order of declaration
    // and destroyed in reverse; the store is built from them and must not outlive them.
    RecordingRegistryApi registry;
    fakes::RecordingProfileApi profile;
    fakes::FakeFileSearch search;
    SettingsStore store{registry, profile, search};
};

TEST_F(SettingsStoreCallsTest, ResolveRootKnowsTheSixAbbreviationsInAnyLetterCase) {
    const std::pair<std::string, std::uint32_t> cases[] = {
        {"HKCU", 0x80000001}, {"hkcu", 0x80000001}, {"HKLM", 0x80000002}, {"hklm", 0x80000002},
        {"HkU", 0x80000003},  {"HKDD", 0x80000006}, {"hkcc", 0x80000005}, {"HKCR", 0x80000000},
    };
    for (const auto& [location, root] : cases) {
        EXPECT_EQ(store.ResolveRoot(location), root) << location;
    }
    // An abbreviation is settled without the search, so a file of that name could not take the
    // place of a root.
    EXPECT_TRUE(search.patterns.empty());
}

TEST_F(SettingsStoreCallsTest, ResolveRootAsksTheSearchAboutAnythingElseExactlyAsWritten) {
    const std::pair<std::string, std::uint32_t> cases[] = {
        {kIniFile, 1},
        {"c:\\games\\grvx3\\SETTINGS.INI", 0},  // passed on unchanged, never upper-cased
        {"HKEY_LOCAL_MACHINE", 0},
        {"HKPD", 0},
        {" HKCU", 0},
        {"", 0},
    };
    std::vector<std::string> asked;
    for (const auto& [location, root] : cases) {
        EXPECT_EQ(store.ResolveRoot(location), root) << location;
        asked.push_back(location);
    }
    // Comparing the whole list checks number, order and spelling at once: each location is asked
    // about exactly once, including the empty one and " HKCU", whose leading blank is not trimmed
    // away.
    EXPECT_EQ(search.patterns, asked);
}

TEST_F(SettingsStoreCallsTest, TextIsReadWithASizeProbeThenABufferOfExactlyThatSize) {
    // The length 15 keeps the NUL that a plain literal would lose: 14 characters and the
    // terminator. The probe learns the size 15, the second query brings a buffer of 15, and the
    // result drops the last byte again.
    registry.values["InstallPath"] = BytesOf(std::string("D:\\Games\\GRVX3\0", 15));
    SettingValue result;

    EXPECT_EQ(store.ReadSetting("HKLM", kGameKey, "InstallPath", "S", Text("dflt"), result), 0);

    EXPECT_EQ(result, Text("D:\\Games\\GRVX3"));
    ASSERT_EQ(registry.Sequence(), "Open Query Query Close");
    const auto& open = registry.calls[0];
    EXPECT_EQ(open.key, kHklm);
    EXPECT_EQ(open.text, kGameKey);
    EXPECT_EQ(open.options, 0u);
    // Reading asks for access 1, while the write test further down expects 6.
    EXPECT_EQ(open.access, 1u);
    const auto& probe = registry.calls[1];
    EXPECT_EQ(probe.key, RecordingRegistryApi::kHandle);
    EXPECT_EQ(probe.text, "InstallPath");
    EXPECT_TRUE(probe.dataGiven);  // a buffer of no bytes, not a size-only request
    EXPECT_TRUE(probe.typeGiven);
    EXPECT_EQ(probe.size, 0u);
    const auto& read = registry.calls[2];
    EXPECT_TRUE(read.dataGiven);
    EXPECT_EQ(read.size, 15u);
    EXPECT_EQ(registry.calls[3].key, RecordingRegistryApi::kHandle);
    // The fake tracks the keys still open, so an empty set shows that the handle was given back
    // and not merely that some Close was called.
    EXPECT_TRUE(registry.openKeys.empty());
}

TEST_F(SettingsStoreCallsTest, TheLastByteOfATextValueIsTakenForItsNul) {
    struct Case {
        Bytes stored;
        SettingValue expected;
    };
    // The last byte goes without being looked at. "ab" stored without a NUL therefore reads as
    // "a", a lone NUL reads as empty text, and of "a\0b\0" only the final NUL is dropped, which
    // leaves the inner one in a result of three characters.
    const Case cases[] = {
        {{0}, Text("")},
        {BytesOf("ab"), Text("a")},
        {BytesOf(std::string("a\0b\0", 4)), Text(std::string("a\0b", 3))},
        {{}, Text("dflt")},  // no data at all: the default stays
    };
    for (const Case& c : cases) {
        // Hides the fixture's registry, as the store below hides the fixture's store, so that each
        // case starts with an empty call log. The profile and the search are still the shared
        // ones.
        RecordingRegistryApi registry;
        registry.values["v"] = c.stored;
        SettingsStore store(registry, profile, search);
        SettingValue result;
        EXPECT_EQ(store.ReadSetting("HKCU", "k", "v", "s", Text("dflt"), result), 0);
        EXPECT_EQ(result, c.expected) << c.stored.size();
        // The key is closed once the value is read. How often a value of no bytes is asked for
        // changes nothing here; the size probe and the read are the test above.
        ASSERT_FALSE(registry.calls.empty());
        EXPECT_EQ(registry.calls.back().name, "Close") << c.stored.size();
        EXPECT_TRUE(registry.openKeys.empty()) << c.stored.size();
    }
}

TEST_F(SettingsStoreCallsTest, AFailedReadAnswersTheFailingCallsCodeAndClosesWhatItOpened) {
    struct Case {
        const char* name;
        // Prepares the case's own fake: the values it holds, or which call is to fail and with
        // what code.
        std::function<void(RecordingRegistryApi&)> arrange;
        std::string type;
        std::int32_t answer;
        std::string sequence;
    };
    // A refused open leaves no key to close, so the sequence ends there. Once the key is open,
    // Close follows whichever query fails, and a failed size probe means that no second query is
    // made.
    const Case cases[] = {
        {"open refused", [](auto& r) { r.openAnswer = 5; }, "S", 5, "Open"},
        {"missing key", [](auto& r) { r.openAnswer = 2; }, "D", 2, "Open"},
        {"missing text value", [](auto&) {}, "S", 2, "Open Query Close"},
        {"missing Boolean value", [](auto&) {}, "B", 2, "Open Query Close"},
        {"second text query refused",
         [](auto& r) {
             r.values["v"] = {'x', 0};
             // Queries are counted from 1: the probe succeeds and the read after it fails. The
             // value has to exist, or the probe would already answer 2.
             r.failQuery = 2;
             r.failAnswer = 5;
         },
         "S", 5, "Open Query Query Close"},
        {"integer query refused",
         [](auto& r) {
             r.values["v"] = {1, 0, 0, 0};
             r.failQuery = 1;
             r.failAnswer = 5;
         },
         "D", 5, "Open Query Close"},
    };
    for (const Case& c : cases) {
        RecordingRegistryApi registry;
        c.arrange(registry);
        SettingsStore store(registry, profile, search);
        SettingValue result;
        EXPECT_EQ(store.ReadSetting("HKCU", "k", "v", c.type, Text("dflt"), result), c.answer)
            << c.name;
        // The result began as an empty SettingValue, so finding the default here proves that the
        // store fills it in on failure too.
        EXPECT_EQ(result, Text("dflt")) << c.name;
        EXPECT_EQ(registry.Sequence(), c.sequence) << c.name;
        EXPECT_TRUE(registry.openKeys.empty()) << c.name;
    }
}

TEST_F(SettingsStoreCallsTest, ASuccessfulReadAnswersWhatTheCloseAnswers) {
    registry.values["v"] = {'x', 0};
    // The close is the last call of a read, so its code replaces the 0 of the queries. The value
    // was read before that and is delivered all the same.
    registry.closeAnswer = 6;
    SettingValue result;
    EXPECT_EQ(store.ReadSetting("HKCU", "k", "v", "S", Text(""), result), 6);
    EXPECT_EQ(result, Text("x"));
}

TEST_F(SettingsStoreCallsTest, BooleansAndIntegersAreReadIntoZeroedBuffersOfTwoAndFourBytes) {
    struct Case {
        std::string type;
        Bytes stored;
        SettingValue expected;
        std::int32_t answer;
    };
    // The low byte comes first, and the zeroed buffer supplies what a short value lacks: 34 12
    // fills the lower half of four bytes and reads as 0x1234. A Boolean is true as soon as either
    // of its two bytes is not zero, as 00 80 shows. A value longer than the buffer answers 234 and
    // leaves the default.
    const Case cases[] = {
        {"B", {0xFF, 0xFF}, true, 0},
        {"b", {0x00, 0x80}, true, 0},
        {"B", {0x00, 0x00}, false, 0},
        {"B", {0x01}, true, 0},               // short: fills the low byte
        {"B", {0, 0, 1}, Text("dflt"), 234},  // long: too big for the buffer
        {"D", {0xFF, 0xFF, 0xFF, 0xFF}, std::int32_t{-1}, 0},
        {"d", {0x34, 0x12}, std::int32_t{0x1234}, 0},
        {"D", {0x00, 0x00, 0x00, 0x80}, std::int32_t{INT32_MIN}, 0},
        {"D", {1, 2, 3, 4, 5, 6, 7, 8}, Text("dflt"), 234},
    };
    for (const Case& c : cases) {
        RecordingRegistryApi registry;
        registry.values["v"] = c.stored;
        SettingsStore store(registry, profile, search);
        SettingValue result;
        EXPECT_EQ(store.ReadSetting("HKCU", "k", "v", c.type, Text("dflt"), result), c.answer)
            << c.type << " " << c.stored.size();
        EXPECT_EQ(result, c.expected) << c.type << " " << c.stored.size();
        // The type fixes the buffer's size, so there is one query and no probe before it, unlike
        // with text.
        ASSERT_EQ(registry.Sequence(), "Open Query Close");
        EXPECT_EQ(registry.calls[1].size, c.type == "B" || c.type == "b" ? 2u : 4u);
        EXPECT_TRUE(registry.calls[1].dataGiven);
    }
}

TEST_F(SettingsStoreCallsTest, AnotherTypeLetterReadsNothing) {
    // "SZ" begins with a known letter, which checks that the whole type is compared and not just
    // its first character.
    for (const std::string type : {"X", "", "SZ"}) {
        RecordingRegistryApi registry;
        registry.values["v"] = {'x', 0};
        SettingsStore store(registry, profile, search);
        SettingValue result;
        // The key is opened and closed without a query between, and the 0 comes from those calls.
        // A caller cannot tell an unknown type from a successful read by the answer; it gets the
        // default, here an integer handed through unchanged.
        EXPECT_EQ(store.ReadSetting("HKCU", "k", "v", type, std::int32_t{7}, result), 0) << type;
        EXPECT_EQ(result, SettingValue(std::int32_t{7})) << type;
        EXPECT_EQ(registry.Sequence(), "Open Close") << type;
    }
}

TEST_F(SettingsStoreCallsTest, AnInvalidLocationAnswers99AndCallsNothing) {
    SettingValue result;
    // No system call was made that could have given a code, so 99 comes from the store itself. The
    // default is delivered even so.
    EXPECT_EQ(store.ReadSetting("nowhere", "k", "v", "S", Text("dflt"), result), 99);
    EXPECT_EQ(result, Text("dflt"));
    EXPECT_EQ(store.WriteSetting("nowhere", "k", "v", "S", Text("x")), 99);
    EXPECT_TRUE(registry.calls.empty());
    EXPECT_TRUE(profile.calls.empty());
}

TEST_F(SettingsStoreCallsTest, TextIsWrittenWithItsNulThroughAKeyOpenedForSetAndCreate) {
    // An empty name stands for the key's default value in the Windows registry, so it has to reach
    // the set call as it is and must not count as missing.
    EXPECT_EQ(store.WriteSetting("hkcr", "Applications\\x", "", "s", Text("abc")), 0);

    ASSERT_EQ(registry.Sequence(), "Create Set Close");
    const auto& create = registry.calls[0];
    EXPECT_EQ(create.key, kHkcr);
    EXPECT_EQ(create.text, "Applications\\x");
    EXPECT_EQ(create.className, "");
    EXPECT_EQ(create.options, 0u);
    EXPECT_EQ(create.access, 6u);
    const auto& set = registry.calls[1];
    EXPECT_EQ(set.key, RecordingRegistryApi::kHandle);
    EXPECT_EQ(set.text, "");
    EXPECT_EQ(set.type, 1u);
    EXPECT_EQ(set.bytes, (Bytes{'a', 'b', 'c', 0}));
    // The size includes the NUL: three characters and the terminator.
    EXPECT_EQ(set.size, 4u);
    EXPECT_EQ(registry.calls[2].key, RecordingRegistryApi::kHandle);
    EXPECT_TRUE(registry.openKeys.empty());
}

TEST_F(SettingsStoreCallsTest, EachTypeIsWrittenInItsByteForm) {
    struct Case {
        std::string type;
        SettingValue value;
        // The type number passed to the set call: 1 goes with S, 3 with B and 4 with D, in either
        // letter case.
        std::uint32_t registryType;
        Bytes bytes;
    };
    // S writes the text form with its NUL. B writes two bytes, all ones for true and all zeros for
    // false, and takes text as True or False in any letter case or as a number, where "-3" counts
    // as true. D writes four bytes with the low one first: 1234 is 0x04D2 and becomes D2 04 00 00,
    // -32768 becomes 00 80 FF FF, and true becomes -1.
    const Case cases[] = {
        {"S", true, 1, BytesOf(std::string("True\0", 5))},
        {"S", false, 1, BytesOf(std::string("False\0", 6))},
        {"S", std::int32_t{-42}, 1, BytesOf(std::string("-42\0", 4))},
        {"S", Text(""), 1, {0}},
        {"B", true, 3, {0xFF, 0xFF}},
        {"b", false, 3, {0x00, 0x00}},
        {"B", std::int32_t{2}, 3, {0xFF, 0xFF}},
        {"B", std::int32_t{0}, 3, {0x00, 0x00}},
        {"B", Text("tRUE"), 3, {0xFF, 0xFF}},
        {"B", Text("False"), 3, {0x00, 0x00}},
        {"B", Text("-3"), 3, {0xFF, 0xFF}},
        {"B", Text("0"), 3, {0x00, 0x00}},
        {"D", std::int32_t{-1}, 4, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"D", std::int32_t{32767}, 4, {0xFF, 0x7F, 0x00, 0x00}},
        {"D", std::int32_t{-32768}, 4, {0x00, 0x80, 0xFF, 0xFF}},
        {"d", true, 4, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"D", false, 4, {0x00, 0x00, 0x00, 0x00}},
        {"D", Text("1234"), 4, {0xD2, 0x04, 0x00, 0x00}},
        {"D", Text("-2"), 4, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"D", Text("+5"), 4, {0x05, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        RecordingRegistryApi registry;
        SettingsStore store(registry, profile, search);
        const std::string label = c.type + " " + host::SettingText(c.value);
        EXPECT_EQ(store.WriteSetting("HKCU", "k", "v", c.type, c.value), 0) << label;
        ASSERT_EQ(registry.Sequence(), "Create Set Close") << label;
        EXPECT_EQ(registry.calls[1].type, c.registryType) << label;
        EXPECT_EQ(registry.calls[1].bytes, c.bytes) << label;
        EXPECT_EQ(registry.calls[1].size, c.bytes.size()) << label;
    }
}

TEST_F(SettingsStoreCallsTest, AValueThatCannotTakeTheTypesFormIsNotWrittenButTheKeyStays) {
    // D writes four bytes but accepts only the 16-bit range from -32768 to 32767, so 40000 fails
    // both as a number and as text, and -32769 is one too low. Text must be a whole number from
    // end to end. A monostate has no form in any of the three types.
    const std::pair<std::string, SettingValue> cases[] = {
        {"D", std::int32_t{40000}},
        {"D", std::int32_t{-32769}},
        {"D", Text("40000")},
        {"D", Text("12abc")},
        {"D", Text("")},
        {"D", Text("1.5")},
        {"D", std::monostate{}},
        {"B", Text("maybe")},
        {"B", Text("")},
        {"B", std::monostate{}},
        {"S", std::monostate{}},
    };
    for (const auto& [type, value] : cases) {
        RecordingRegistryApi registry;
        SettingsStore store(registry, profile, search);
        const std::string label = type + " " + host::SettingText(value);
        // The answer is the create call's, the last call made before the conversion failed.
        EXPECT_EQ(store.WriteSetting("HKCU", "k", "v", type, value), 0) << label;
        // The key is created before the value is converted. Converting first would alter this
        // sequence and the answer, and would no longer leave the key behind.
        EXPECT_EQ(registry.Sequence(), "Create Close") << label;
        EXPECT_TRUE(registry.openKeys.empty()) << label;
    }
}

TEST_F(SettingsStoreCallsTest, AFailedWriteAnswersTheFailingCallsCode) {
    struct Case {
        const char* name;
        std::function<void(RecordingRegistryApi&)> arrange;
        std::int32_t answer;
        std::string sequence;
    };
    // The first failure decides the answer: when the set gives 1009 and the close 6, the caller
    // gets 1009. The close's code counts only after a successful set, and a refused create has no
    // key to close.
    const Case cases[] = {
        {"create refused", [](auto& r) { r.createAnswer = 5; }, 5, "Create"},
        {"set refused", [](auto& r) { r.setAnswer = 5; }, 5, "Create Set Close"},
        {"set refused, close fails too",
         [](auto& r) {
             r.setAnswer = 1009;
             r.closeAnswer = 6;
         },
         1009, "Create Set Close"},
        {"close fails", [](auto& r) { r.closeAnswer = 6; }, 6, "Create Set Close"},
    };
    for (const Case& c : cases) {
        RecordingRegistryApi registry;
        c.arrange(registry);
        SettingsStore store(registry, profile, search);
        // The value 1 converts to D without trouble, so each case gets as far as the call that it
        // makes fail.
        EXPECT_EQ(store.WriteSetting("HKLM", "k", "v", "D", std::int32_t{1}), c.answer) << c.name;
        EXPECT_EQ(registry.Sequence(), c.sequence) << c.name;
        EXPECT_TRUE(registry.openKeys.empty()) << c.name;
    }
}

TEST_F(SettingsStoreCallsTest, AnotherTypeLetterWritesNothingButCreatesTheKey) {
    // The 0 comes from the create and close calls. An ini write of an unknown type is refused with
    // 99 instead.
    EXPECT_EQ(store.WriteSetting("HKCU", "k", "v", "Q", Text("x")), 0);
    EXPECT_EQ(registry.Sequence(), "Create Close");
}

TEST_F(SettingsStoreCallsTest, IniTextIsReadThroughA255CharacterBufferWithTheDefaultAsFallback) {
    // The buffer holds more than the call counts, so reading on to the end of the text would give
    // "abcdef" and be noticed.
    profile.bufferText = "abcdef";
    profile.count = 3;  // only the first `count` characters of the buffer count
    SettingValue result;

    EXPECT_EQ(store.ReadSetting(kIniFile, "Game", "Path", "s", Text("dflt"), result), 0);

    EXPECT_EQ(result, Text("abc"));
    ASSERT_EQ(profile.calls.size(), 1u);
    const auto& call = profile.calls[0];
    EXPECT_EQ(call.name, "GetString");
    EXPECT_EQ(call.section, "Game");
    EXPECT_EQ(call.entry, "Path");
    // The default goes into the call as its fallback, so a missing entry comes back as the
    // default's text through the same buffer as a stored one.
    EXPECT_EQ(call.text, "dflt");
    EXPECT_EQ(call.size, 255u);
    EXPECT_EQ(call.file, kIniFile);
    EXPECT_TRUE(registry.calls.empty());
}

TEST_F(SettingsStoreCallsTest, TheIniFallbackIsTheTextFormOfTheDefault) {
    const std::pair<SettingValue, std::string> cases[] = {
        {true, "True"}, {false, "False"}, {std::int32_t{-5}, "-5"}, {Text("x y"), "x y"}};
    for (const auto& [defaultValue, fallback] : cases) {
        // With the shared recorder, calls[0] would stay the first case's call and the later
        // fallbacks would go unchecked.
        fakes::RecordingProfileApi profile;
        SettingsStore store(registry, profile, search);
        SettingValue result;
        EXPECT_EQ(store.ReadSetting(kIniFile, "Game", "Path", "S", defaultValue, result), 0);
        ASSERT_EQ(profile.calls.size(), 1u);
        EXPECT_EQ(profile.calls[0].text, fallback);
    }
}

TEST_F(SettingsStoreCallsTest, AnIniReadWithADefaultThatHasNoTextIsAbandonedBeforeAnyCall) {
    // Starting from "old" shows the order of steps: the default is assigned to the result first,
    // and only then does its missing text form end the read. The result is therefore a monostate
    // and no longer "old".
    SettingValue result = Text("old");
    EXPECT_EQ(store.ReadSetting(kIniFile, "Game", "Path", "S", std::monostate{}, result), 99);
    EXPECT_EQ(result, SettingValue(std::monostate{}));
    EXPECT_TRUE(profile.calls.empty());
}

TEST_F(SettingsStoreCallsTest, IniReadsOfOtherTypesAskForTheIntegerAndDeliverNothing) {
    for (const std::string type : {"B", "d", "X"}) {
        fakes::RecordingProfileApi profile;
        // The profile offers 7, yet the result stays the default: the integer is asked for and
        // then dropped, for B, for d and for an unknown letter alike.
        profile.intAnswer = 7;
        SettingsStore store(registry, profile, search);
        SettingValue result;
        EXPECT_EQ(store.ReadSetting(kIniFile, "Game", "Count", type, Text("dflt"), result), 0);
        EXPECT_EQ(result, Text("dflt")) << type;
        ASSERT_EQ(profile.calls.size(), 1u) << type;
        EXPECT_EQ(profile.calls[0].name, "GetInt");
        EXPECT_EQ(profile.calls[0].section, "Game");
        EXPECT_EQ(profile.calls[0].entry, "Count");
        // The integer call gets 0 as its fallback; the text default plays no part in it.
        EXPECT_EQ(profile.calls[0].fallback, 0);
        EXPECT_EQ(profile.calls[0].file, kIniFile);
    }
}

TEST_F(SettingsStoreCallsTest, IniTextWritesAnswer0WhateverTheProfileCallAnswers) {
    // The profile reports a failed write here and the store still answers 0, so a caller cannot
    // conclude from 0 that the entry was stored.
    profile.writeAnswer = false;
    EXPECT_EQ(store.WriteSetting(kIniFile, "Game", "Shown", "S", true), 0);
    ASSERT_EQ(profile.calls.size(), 1u);
    const auto& call = profile.calls[0];
    EXPECT_EQ(call.name, "Write");
    EXPECT_EQ(call.section, "Game");
    EXPECT_EQ(call.entry, "Shown");
    EXPECT_EQ(call.text, "True");
    EXPECT_EQ(call.file, kIniFile);
}

TEST_F(SettingsStoreCallsTest, IniWritesOfOtherTypesOrWithoutTextAreRefusedWith99) {
    // An ini file takes only S, and only a value that has a text form. B and D are refused even
    // with values that a registry write accepts, and the refusal comes before any profile call.
    const std::pair<std::string, SettingValue> cases[] = {
        {"B", true}, {"D", std::int32_t{1}}, {"X", Text("x")}, {"S", std::monostate{}}};
    for (const auto& [type, value] : cases) {
        EXPECT_EQ(store.WriteSetting(kIniFile, "Game", "v", type, value), 99) << type;
    }
    EXPECT_TRUE(profile.calls.empty());
    EXPECT_TRUE(registry.calls.empty());
}

TEST(SettingTextTest, GivesTheTextFormOfEachKindOfValue) {
    // INT32_MIN is here because its magnitude does not fit into an int32_t, so a conversion that
    // negated the number first would overflow. A monostate gives the same empty text as Text(""),
    // so the two cannot be told apart by this function.
    const std::pair<SettingValue, std::string> cases[] = {
        {true, "True"},           {false, "False"},
        {std::int32_t{0}, "0"},   {std::int32_t{INT32_MIN}, "-2147483648"},
        {Text("as is"), "as is"}, {std::monostate{}, ""},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(host::SettingText(value), text);
    }
}

}  // namespace
