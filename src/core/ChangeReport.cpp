#include "core/ChangeReport.h"

#include <cstdio>

namespace core {

namespace {

// 44100 as "44.1 kHz", 48000 as "48 kHz".
std::string RateText(int hertz) {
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

}  // namespace core
