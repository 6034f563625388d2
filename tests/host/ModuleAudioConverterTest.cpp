#include "host/ModuleAudioConverter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fakes/FakeAudioConverter.h"
#include "host/ConvertiblePatterns.h"

namespace {

// The entry point of the loaded "module": a fake converter.
host::AudioConverter* MakeFake(host::MediaNameForm) {
    return new fakes::FakeAudioConverter();
}

// A loader over names that "exist" when listed, recording every load; a load gives the entry
// point of a fake converter, or fails with `error` when one is set.
struct Loads {
    std::set<std::string> present;
    std::string error;
    std::vector<std::string> loaded;

    host::ModuleLoader Loader(std::vector<std::string> candidates) {
        return {.ModuleName = "grvx3-audio.mod",
                .Candidates = std::move(candidates),
                .Exists = [this](const std::string& path) { return present.contains(path); },
                .Entry = [this](const std::string& path, const char* entry,
                                std::string& failure) -> void* {
                    loaded.push_back(path);
                    EXPECT_STREQ(entry, host::kAudioModuleEntryPoint);
                    if (!error.empty()) {
                        failure = error;
                        return nullptr;
                    }
                    return reinterpret_cast<void*>(&MakeFake);
                }};
    }
};

host::ConvertRequest FlacRequest() {
    host::ConvertRequest request;
    request.Source = "missing.flac";
    request.Target = "out.mp3";
    return request;
}

TEST(ModuleAudioConverterTest, NoModuleRefusesEveryCallAndNamesTheModuleWithoutLoading) {
    Loads loads;
    const auto converter =
        host::MakeModuleAudioConverter(loads.Loader({"a/mod", "b/mod"}), nullptr);
    EXPECT_FALSE(converter->Available());
    EXPECT_EQ(converter->ConvertiblePatterns(), "");
    const std::string why = "converting audio needs grvx3-audio.mod, which is not installed";
    EXPECT_EQ(converter->Convert(FlacRequest()).Reason, why);
    EXPECT_EQ(converter->ShiftGain("a.mp3", {}, "b.mp3", 1, {}, nullptr).Reason, why);
    std::string reason;
    EXPECT_FALSE(converter->Measure("a.mp3", reason, {}, nullptr).has_value());
    EXPECT_EQ(reason, why);
    EXPECT_TRUE(loads.loaded.empty());
}

TEST(ModuleAudioConverterTest, TheFirstModuleThereIsLoadedOnceOnFirstUse) {
    Loads loads;
    loads.present = {"b/mod", "c/mod"};
    const auto converter =
        host::MakeModuleAudioConverter(loads.Loader({"a/mod", "b/mod", "c/mod"}), nullptr);
    // Whether it converts and what it offers are known without loading it.
    EXPECT_TRUE(converter->Available());
    EXPECT_EQ(converter->ConvertiblePatterns(), host::kConvertiblePatterns);
    EXPECT_TRUE(loads.loaded.empty());
    // The fake refuses a file that is no FLAC: its reason comes back through the module's.
    EXPECT_EQ(converter->Convert(FlacRequest()).Reason,
              "it is no audio file this tool can decode.");
    std::string reason;
    EXPECT_FALSE(converter->Measure("a.mp3", reason, {}, nullptr).has_value());
    EXPECT_EQ(loads.loaded, std::vector<std::string>{"b/mod"});
}

TEST(ModuleAudioConverterTest, AModuleThatCannotBeLoadedIsTriedOnceAndNamedWithTheSystemsWords) {
    Loads loads;
    loads.present = {"a/mod"};
    loads.error = "not a module";
    const auto converter = host::MakeModuleAudioConverter(loads.Loader({"a/mod"}), nullptr);
    // A module that is there offers its formats; choosing one then gives the load's failure.
    EXPECT_TRUE(converter->Available());
    EXPECT_EQ(converter->ConvertiblePatterns(), host::kConvertiblePatterns);
    const std::string why = "the audio converter a/mod could not be loaded: not a module";
    EXPECT_EQ(converter->Convert(FlacRequest()).Reason, why);
    EXPECT_EQ(converter->ShiftGain("a.mp3", {}, "b.mp3", 1, {}, nullptr).Reason, why);
    std::string reason;
    EXPECT_FALSE(converter->Measure("a.mp3", reason, {}, nullptr).has_value());
    EXPECT_EQ(reason, why);
    EXPECT_EQ(loads.loaded.size(), 1u);
}

}  // namespace
