#include "host/win32/AudioModule.h"

#include <windows.h>

#include <gtest/gtest.h>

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

bool Loaded(const char* dll) {
    return GetModuleHandleA(dll) != nullptr;
}

// This test program links no converter; the build puts the module and its DLLs beside it.
TEST(AudioModuleTest, TheNativeConverterLoadsItsLibrariesOnlyWhenFirstNeeded) {
    const std::unique_ptr<host::AudioConverter> converter = host::MakeNativeAudioConverter();
    EXPECT_TRUE(converter->Available());
    // The open dialog's filter is asked for before every change, a byte copy too.
    EXPECT_EQ(converter->ConvertiblePatterns(), host::kConvertiblePatterns);
    EXPECT_FALSE(Loaded("avcodec-59.dll"));
    EXPECT_FALSE(Loaded(host::kAudioModuleName));

    ScratchFolder scratch;
    checks::ExpectTheToneMeasuredAndConverted(*converter, kTone, scratch.In("converted.mp3"));
    EXPECT_TRUE(Loaded("avcodec-59.dll"));
}

// The programs keep names in the ANSI code page (1252 in the tests' prefix); FFmpeg opens UTF-8
// names, so a name outside ASCII reaches it only when the module is handed the conversion.
TEST(AudioModuleTest, ANameOutsideAsciiIsOpenedAndWritten) {
    ScratchFolder scratch;
    const std::string source = scratch.In("Caf\xE9 tone.mp3");
    ScratchFolder::Put(source, ScratchFolder::Read(kTone));
    const std::unique_ptr<host::AudioConverter> converter = host::MakeNativeAudioConverter();
    const std::string target = scratch.In("\xC4rger.mp3");
    checks::ExpectTheToneMeasuredAndConverted(*converter, source, target);
    // Written under its own name: MPEG frames, and the "<missing>" of an absent file is shorter.
    EXPECT_GT(ScratchFolder::Read(target).size(), 1000u);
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

// What the module converter makes of a failed load is held by ModuleAudioConverterTest; here the
// system's loader gives the words.
TEST(AudioModuleTest, AFileThatIsNoModuleIsRefusedWithTheLoadersWords) {
    ScratchFolder scratch;
    const std::string broken = scratch.In(host::kAudioModuleName);
    ScratchFolder::Put(broken, "not a module");
    const std::unique_ptr<host::AudioConverter> converter =
        host::LoadAudioConverter({scratch.In("none\\grvx3-audio.dll"), broken});
    checks::ExpectRefusedWithTheLoadersWords(*converter, broken, kTone);
}

TEST(AudioModuleTest, TheModuleIsLookedForOnlyBesideTheProgram) {
    EXPECT_EQ(host::AudioModuleCandidates("C:\\Tools\\GRVX3\\grvx3-soundtrack.exe"),
              std::vector<std::string>{"C:\\Tools\\GRVX3\\grvx3-audio.dll"});
}

}  // namespace
