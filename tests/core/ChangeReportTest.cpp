#include <gtest/gtest.h>

#include "core/ChangeReport.h"

namespace {

TEST(ChangeReportTest, AConversionIsToldInOneLineWithBothForms) {
    struct Case {
        host::ConvertedForm form;
        const char* text;
    };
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

}  // namespace
