#include "host/posix/AudioModule.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fakes/ScratchFolder.h"
#include "host/AudioModuleEntry.h"
#include "host/ConvertiblePatterns.h"
#include "host/NativeHost.h"
#include "host/RunningProgram.h"

namespace {

using fakes::ScratchFolder;

const std::string kTone = GRVX3_TEST_DATA "/tone.mp3";

// Whether a shared library whose name holds `name` is mapped into this process.
bool Mapped(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(name) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// This test program links no converter; the build puts the module beside it.
TEST(AudioModuleTest, TheNativeConverterLoadsItsLibrariesOnlyWhenFirstNeeded) {
    const std::unique_ptr<host::AudioConverter> converter = host::MakeNativeAudioConverter();
    EXPECT_TRUE(converter->Available());
    // The open dialog's filter is asked for before every change, a byte copy too.
    EXPECT_EQ(converter->ConvertiblePatterns(), host::kConvertiblePatterns);
    EXPECT_FALSE(Mapped("libavcodec"));
    EXPECT_FALSE(Mapped(host::kAudioModuleName));

    std::string reason;
    const auto figure = converter->Measure(kTone, reason, {});
    ASSERT_TRUE(figure.has_value()) << reason;
    EXPECT_TRUE(Mapped("libavcodec"));
    // The tone is a sine of amplitude 12000 / 32768: -8.7 dB at its peak.
    EXPECT_NEAR(figure->TruePeakDbtp, -8.7, 0.5);

    // Texts, the optional target and the progress callback cross into the module and back.
    ScratchFolder scratch;
    host::ConvertRequest request;
    request.Source = kTone;
    request.Target = scratch.In("converted.mp3");
    request.Format = {.SampleRate = 44100, .Channels = 2, .BitrateKbps = 128};
    request.TargetLufs = -20;
    double last = -1;
    request.Progress = [&last](double done) { last = done; };
    const host::AudioResult result = converter->Convert(request);
    ASSERT_TRUE(result.Ok) << result.Reason;
    EXPECT_NEAR(result.Reached.IntegratedLufs, -20, 0.5);
    EXPECT_EQ(last, 1.0);
}

// The patterns the host answers without the module are the ones the module's own converter answers
// from the decoders of the FFmpeg it was built with.
TEST(AudioModuleTest, TheBuiltInPatternsAreTheModulesOwn) {
    const std::vector<std::string> candidates =
        host::AudioModuleCandidates(host::RunningExecutable());
    void* module = dlopen(candidates.at(0).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    const auto make =
        reinterpret_cast<host::MakeAudioConverter>(dlsym(module, host::kAudioModuleEntryPoint));
    ASSERT_NE(make, nullptr) << dlerror();
    const std::unique_ptr<host::AudioConverter> own(make(nullptr));
    EXPECT_EQ(own->ConvertiblePatterns(), host::kConvertiblePatterns);
}

TEST(AudioModuleTest, AMissingOrBrokenModuleRefusesEveryCallAndNamesTheModule) {
    ScratchFolder scratch;
    const std::string broken = scratch.In(host::kAudioModuleName);
    ScratchFolder::Put(broken, "not a shared object");
    struct Case {
        const char* name;
        std::vector<std::string> candidates;
        bool available;
        std::string patterns;
        std::string reasonStart;
    };
    const std::vector<Case> cases = {
        {"no module",
         {scratch.In("none/grvx3-audio.so")},
         false,
         "",
         "converting audio needs grvx3-audio.so, which is not installed"},
        {"a file that is no module",
         {scratch.In("none/grvx3-audio.so"), broken},
         true,
         host::kConvertiblePatterns,
         "the audio converter " + broken + " could not be loaded: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<host::AudioConverter> converter =
            host::LoadAudioConverter(c.candidates);
        EXPECT_EQ(converter->Available(), c.available);
        // A module that is there offers its formats; choosing one then gives the load's failure.
        EXPECT_EQ(converter->ConvertiblePatterns(), c.patterns);
        host::ConvertRequest request;
        request.Source = kTone;
        request.Target = scratch.In("out.mp3");
        request.Format = {.SampleRate = 44100, .Channels = 2, .BitrateKbps = 128};
        const host::AudioResult converted = converter->Convert(request);
        EXPECT_FALSE(converted.Ok);
        EXPECT_EQ(converted.Reason.rfind(c.reasonStart, 0), 0u) << converted.Reason;
        const host::AudioResult shifted =
            converter->ShiftGain(kTone, {}, scratch.In("out.mp3"), 1, {});
        EXPECT_FALSE(shifted.Ok);
        EXPECT_EQ(shifted.Reason, converted.Reason);
        std::string reason;
        EXPECT_FALSE(converter->Measure(kTone, reason, {}).has_value());
        EXPECT_EQ(reason, converted.Reason);
    }
}

TEST(AudioModuleTest, TheModuleIsLookedForBesideTheProgramThenInTheInstalledLibraryFolder) {
    const std::vector<std::string> candidates =
        host::AudioModuleCandidates("/opt/tool/bin/grvx3-soundtrack");
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0], "/opt/tool/bin/grvx3-audio.so");
    EXPECT_EQ(candidates[1].rfind("/opt/tool/lib", 0), 0u) << candidates[1];
    EXPECT_NE(candidates[1].find("/grvx3-soundtrack-editor/grvx3-audio.so"), std::string::npos)
        << candidates[1];
}

}  // namespace
