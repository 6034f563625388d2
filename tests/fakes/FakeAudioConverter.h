#pragma once

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fakes/ID3Builder.h"
#include "fakes/Mp3Frames.h"
#include "host/AudioConverter.h"

namespace fakes {

// A converter that decodes only files starting with the FLAC marker "fLaC" and measures only the
// files it was given figures for. What it writes is MP3 data of its own fill, so a test tells a
// converted or gain-shifted file from a copied one; every call is recorded.
class FakeAudioConverter : public host::AudioConverter {
public:
    struct GainShift {
        std::string source;
        std::string target;
        int steps;
        host::LoudnessFigure sourceFigure;
    };

    bool Available() const override { return available; }
    std::string ConvertiblePatterns() const override { return available ? "*.flac *.ogg" : ""; }

    host::AudioResult Convert(const host::ConvertRequest& request) override {
        requests.push_back(request);
        host::AudioResult result;
        if (Read(request.Source).rfind("fLaC", 0) != 0) {
            result.Reason = "it is no audio file this tool can decode.";
            return result;
        }
        std::string tag;
        if (!artist.empty() || !title.empty()) {
            tag = ID3v2Builder().Version(3).Frame("TPE1", artist).Frame("TIT2", title).Build();
        }
        if (!Write(request.Target, tag + kConverted)) {
            result.Reason = "the converted file cannot be written.";
            return result;
        }
        if (request.Progress) {
            request.Progress(1.0);
        }
        result.Ok = true;
        result.Artist = artist;
        result.Title = title;
        result.Converted = host::ConvertedForm{.SourceKind = "FLAC",
                                               .SourceRate = 48000,
                                               .SourceChannels = 1,
                                               .Written = request.Format};
        if (const auto silent = noLoudness.find(request.Source);
            request.TargetLufs && silent != noLoudness.end()) {
            result.Unmatched = silent->second;
        } else if (request.TargetLufs) {
            result.Reached = {.IntegratedLufs = *request.TargetLufs, .TruePeakDbtp = -1.5};
        }
        return result;
    }

    std::optional<host::LoudnessFigure> Measure(const std::string& path, std::string& reason,
                                                const host::ProgressCallback&,
                                                const host::Cancellation*) override {
        measured.push_back(path);
        if (const auto silent = noLoudness.find(path); silent != noLoudness.end()) {
            reason = silent->second;
            return std::nullopt;
        }
        const auto found = figures.find(path);
        if (found == figures.end()) {
            reason = "it cannot be decoded.";
            return std::nullopt;
        }
        return found->second;
    }

    host::AudioResult ShiftGain(const std::string& source, const host::LoudnessFigure& sourceFigure,
                                const std::string& target, int steps, const host::ProgressCallback&,
                                const host::Cancellation*) override {
        shifts.push_back({source, target, steps, sourceFigure});
        host::AudioResult result;
        if (!Write(target, kShifted)) {
            result.Reason = "the shifted file cannot be written.";
            return result;
        }
        result.Ok = true;
        result.Reached = {.IntegratedLufs = sourceFigure.IntegratedLufs + 1.5 * steps,
                          .TruePeakDbtp = sourceFigure.TruePeakDbtp + 1.5 * steps};
        return result;
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Writes the file at `path` in place, as the converter writes the staged copy.
    static bool Write(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        return out.good();
    }

    inline static const std::string kConverted = Mp3Audio('V', 1500);
    inline static const std::string kShifted = Mp3Audio('G', 1700);

    bool available = true;
    std::string artist;  // the tags the decoded source carries
    std::string title;
    std::map<std::string, host::LoudnessFigure> figures;  // what Measure answers, by path
    // The files that decode but have no loudness, and the reason Measure gives for each.
    std::map<std::string, std::string> noLoudness;
    std::vector<host::ConvertRequest> requests;
    std::vector<std::string> measured;
    std::vector<GainShift> shifts;
};

}  // namespace fakes
