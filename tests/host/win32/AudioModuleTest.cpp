#include "host/win32/AudioModule.h"

#include <windows.h>

#include <gtest/gtest.h>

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

bool Loaded(const char* dll) {
    return GetModuleHandleA(dll) != nullptr;
}

host::ConvertRequest ToneRequest(const std::string& source, const std::string& target) {
    host::ConvertRequest request;
    request.Source = source;
    request.Target = target;
    request.Format = {.SampleRate = 44100, .Channels = 2, .BitrateKbps = 128};
    return request;
}

// This test program links no converter; the build puts the module and its DLLs beside it.
TEST(AudioModuleTest, TheNativeConverterLoadsItsLibrariesOnlyWhenFirstNeeded) {
    const std::unique_ptr<host::AudioConverter> converter = host::MakeNativeAudioConverter();
    EXPECT_TRUE(converter->Available());
    // The open dialog's filter is asked for before every change, a byte copy too.
    EXPECT_EQ(converter->ConvertiblePatterns(), host::kConvertiblePatterns);
    EXPECT_FALSE(Loaded("avcodec-59.dll"));
    EXPECT_FALSE(Loaded(host::kAudioModuleName));

    std::string reason;
    const auto figure = converter->Measure(kTone, reason, {});
    ASSERT_TRUE(figure.has_value()) << reason;
    EXPECT_TRUE(Loaded("avcodec-59.dll"));
    // The tone is a sine of amplitude 12000 / 32768: -8.7 dB at its peak.
    EXPECT_NEAR(figure->TruePeakDbtp, -8.7, 0.5);

    // Texts, the optional target and the progress callback cross into the module and back.
    ScratchFolder scratch;
    host::ConvertRequest request = ToneRequest(kTone, scratch.In("converted.mp3"));
    request.TargetLufs = -20;
    double last = -1;
    request.Progress = [&last](double done) { last = done; };
    const host::AudioResult result = converter->Convert(request);
    ASSERT_TRUE(result.Ok) << result.Reason;
    EXPECT_NEAR(result.Reached.IntegratedLufs, -20, 0.5);
    EXPECT_EQ(last, 1.0);
}

// The programs keep names in the ANSI code page (1252 in the tests' prefix); FFmpeg opens UTF-8
// names, so a name outside ASCII reaches it only when the module is handed the conversion.
TEST(AudioModuleTest, ANameOutsideAsciiIsOpenedAndWritten) {
    ScratchFolder scratch;
    const std::string source = scratch.In("Caf\xE9 tone.mp3");
    ScratchFolder::Put(source, ScratchFolder::Read(kTone));
    const std::unique_ptr<host::AudioConverter> converter = host::MakeNativeAudioConverter();
    std::string reason;
    ASSERT_TRUE(converter->Measure(source, reason, {}).has_value()) << reason;

    host::ConvertRequest request = ToneRequest(source, scratch.In("\xC4rger.mp3"));
    request.TargetLufs = -20;
    const host::AudioResult result = converter->Convert(request);
    ASSERT_TRUE(result.Ok) << result.Reason;
    EXPECT_NEAR(result.Reached.IntegratedLufs, -20, 0.5);
    // Written under its own name: MPEG frames, and the "<missing>" of an absent file is shorter.
    EXPECT_GT(ScratchFolder::Read(request.Target).size(), 1000u);
    EXPECT_EQ(host::Utf8FromAnsi("Caf\xE9"), "Caf\xC3\xA9");
}

// The patterns the host answers without the module are the ones the module's own converter answers
// from the decoders of the FFmpeg it was built with.
TEST(AudioModuleTest, TheBuiltInPatternsAreTheModulesOwn) {
    const std::vector<std::string> candidates =
        host::AudioModuleCandidates(host::RunningExecutable());
    HMODULE module =
        LoadLibraryExA(candidates.at(0).c_str(), nullptr,
                       LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    ASSERT_NE(module, nullptr) << GetLastError();
    const auto make = reinterpret_cast<host::MakeAudioConverter>(
        reinterpret_cast<void*>(GetProcAddress(module, host::kAudioModuleEntryPoint)));
    ASSERT_NE(make, nullptr);
    const std::unique_ptr<host::AudioConverter> own(make(&host::Utf8FromAnsi));
    EXPECT_EQ(own->ConvertiblePatterns(), host::kConvertiblePatterns);
}

TEST(AudioModuleTest, AMissingOrBrokenModuleRefusesEveryCallAndNamesTheModule) {
    ScratchFolder scratch;
    const std::string broken = scratch.In(host::kAudioModuleName);
    ScratchFolder::Put(broken, "not a DLL");
    struct Case {
        const char* name;
        std::vector<std::string> candidates;
        bool available;
        std::string patterns;
        std::string reasonStart;
    };
    const std::vector<Case> cases = {
        {"no module",
         {scratch.In("none\\grvx3-audio.dll")},
         false,
         "",
         "converting audio needs grvx3-audio.dll, which is not installed"},
        {"a file that is no module",
         {scratch.In("none\\grvx3-audio.dll"), broken},
         true,
         host::kConvertiblePatterns,
         "the audio converter " + broken + " could not be loaded: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<host::AudioConverter> converter =
            host::LoadAudioConverter(c.candidates);
        EXPECT_EQ(converter->Available(), c.available);
        EXPECT_EQ(converter->ConvertiblePatterns(), c.patterns);
        const host::AudioResult converted =
            converter->Convert(ToneRequest(kTone, scratch.In("out.mp3")));
        EXPECT_FALSE(converted.Ok);
        EXPECT_EQ(converted.Reason.rfind(c.reasonStart, 0), 0u) << converted.Reason;
        // The system's words follow the name of a module that is there.
        EXPECT_EQ(converted.Reason.size() > c.reasonStart.size(), c.available);
        const host::AudioResult shifted =
            converter->ShiftGain(kTone, {}, scratch.In("out.mp3"), 1, {});
        EXPECT_EQ(shifted.Reason, converted.Reason);
        std::string reason;
        EXPECT_FALSE(converter->Measure(kTone, reason, {}).has_value());
        EXPECT_EQ(reason, converted.Reason);
    }
}

TEST(AudioModuleTest, TheModuleIsLookedForOnlyBesideTheProgram) {
    EXPECT_EQ(host::AudioModuleCandidates("C:\\Tools\\GRVX3\\grvx3-soundtrack.exe"),
              std::vector<std::string>{"C:\\Tools\\GRVX3\\grvx3-audio.dll"});
}

}  // namespace
