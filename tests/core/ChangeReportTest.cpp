/*
 * Compares the one-line texts that tell the user about a conversion or a cut last frame, character
 * for character, so any change of wording or number format shows here.
 */
#include <gtest/gtest.h>

#include "core/ChangeReport.h"

namespace {

TEST(ChangeReportTest, AConversionIsToldInOneLineWithBothForms) {
    struct Case {
        host::ConvertedForm form;
        const char* text;
    };
    // Rates come in hertz and are told in kHz without trailing zeros: 48000 gives 48, 11025 gives
    // 11.025. One and two channels become words; six stays a number.
    const Case cases[] = {
        {{.SourceKind = "FLAC",
          .SourceRate = 48000,
          .SourceChannels = 1,
          .Written = {.SampleRate = 44100, .Channels = 2, .BitrateKbps = 128}},
         "converted from FLAC (48 kHz mono) to MP3 44.1 kHz stereo 128 kbit/s"},
        {{.SourceKind = "Vorbis",
          .SourceRate = 22050,
          .SourceChannels = 6,
          .Written = {.SampleRate = 11025, .Channels = 1, .BitrateKbps = 8}},
         "converted from Vorbis (22.05 kHz 6 channels) to MP3 11.025 kHz mono 8 kbit/s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::ConversionReport(c.form), c.text);
    }
}

TEST(ChangeReportTest, ACutLastFrameIsToldWithTheLengthThatDecodes) {
    // 205.43 seconds are 3 minutes and 25.43 seconds, rounded to tenths.
    EXPECT_EQ(core::CutFrameReport(205.43), "it ends inside a frame; 3:25.4 of it decodes");
    EXPECT_EQ(core::CutFrameReport(0.078), "it ends inside a frame; 0:00.1 of it decodes");
    // Rounding up to a whole minute carries into the minutes.
    EXPECT_EQ(core::CutFrameReport(59.96), "it ends inside a frame; 1:00.0 of it decodes");
}

}  // namespace
