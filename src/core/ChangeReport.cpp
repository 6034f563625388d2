/*
 * Builds short English lines about a conversion or a cut MP3 file from figures handed in, with no
 * state kept.
 */
#include "core/ChangeReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace core {

namespace {

// 44100 as "44.1 kHz", 48000 as "48 kHz".
std::string RateText(int hertz) {
    // %g drops trailing zeros, so 22050 gives "22.05 kHz".
    char text[32];
    std::snprintf(text, sizeof text, "%g kHz", hertz / 1000.0);
    return text;
}

std::string ChannelsText(int channels) {
    if (channels == 1) {
        return "mono";
    }
    if (channels == 2) {
        return "stereo";
    }
    return std::to_string(channels) + " channels";
}

}  // namespace

std::string ConversionReport(const host::ConvertedForm& form) {
    return "converted from " + form.SourceKind + " (" + RateText(form.SourceRate) + " " +
           ChannelsText(form.SourceChannels) + ") to MP3 " + RateText(form.Written.SampleRate) +
           " " + ChannelsText(form.Written.Channels) + " " +
           std::to_string(form.Written.BitrateKbps) + " kbit/s";
}

std::string CutFrameReport(double wholeSeconds) {
    // Rounded to tenths before the minutes are split off, so 59.96 gives 600 tenths and "1:00.0",
    // not "0:60.0". For 205.43 the 2054 tenths leave 3 minutes and 25.4 seconds. Negative lengths
    // count as zero.
    const double tenths = std::round(std::max(wholeSeconds, 0.0) * 10);
    const auto minutes = static_cast<long>(tenths / 600);
    char text[96];
    std::snprintf(text, sizeof text, "it ends inside a frame; %ld:%04.1f of it decodes", minutes,
                  (tenths - static_cast<double>(minutes) * 600) / 10);
    return text;
}

}  // namespace core
