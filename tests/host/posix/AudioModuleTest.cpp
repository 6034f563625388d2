#include "host/posix/AudioModule.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fakes/ScratchFolder.h"
#include "host/AudioModuleChecks.h"
#include "host/AudioModuleEntry.h"
#include "host/ConvertiblePatterns.h"
#include "host/NativeHost.h"
#include "host/RunningProgram.h"

namespace {

using fakes::ScratchFolder;

const std::string kTone = GRVX3_TEST_DATA "/tone.mp3";

// Whether a shared library whose name holds `name` is mapped into this process.
bool Mapped(const std::string& name) {
    // Linux lists the current mappings here with the path of each mapped file, so opening it anew
    // on each call shows libraries loaded since the last one.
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

    ScratchFolder scratch;
    checks::ExpectTheToneMeasuredAndConverted(*converter, kTone, scratch.In("converted.mp3"));
    EXPECT_TRUE(Mapped("libavcodec"));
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

// What the module converter makes of a failed load is held by ModuleAudioConverterTest; here the
// system's loader gives the words.
TEST(AudioModuleTest, AFileThatIsNoModuleIsRefusedWithTheLoadersWords) {
    ScratchFolder scratch;
    const std::string broken = scratch.In(host::kAudioModuleName);
    ScratchFolder::Put(broken, "not a module");
    const std::unique_ptr<host::AudioConverter> converter =
        host::LoadAudioConverter({scratch.In("none/grvx3-audio.so"), broken});
    checks::ExpectRefusedWithTheLoadersWords(*converter, broken, kTone);
}

TEST(AudioModuleTest, TheModuleIsLookedForBesideTheProgramThenInTheInstalledLibraryFolder) {
    const std::vector<std::string> candidates =
        host::AudioModuleCandidates("/opt/tool/bin/grvx3-soundtrack");
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0], "/opt/tool/bin/grvx3-audio.so");
    // Only the start is fixed, so both "lib" and a variant such as "lib64" pass.
    EXPECT_EQ(candidates[1].rfind("/opt/tool/lib", 0), 0u) << candidates[1];
    EXPECT_NE(candidates[1].find("/grvx3-soundtrack-editor/grvx3-audio.so"), std::string::npos)
        << candidates[1];
}

}  // namespace
