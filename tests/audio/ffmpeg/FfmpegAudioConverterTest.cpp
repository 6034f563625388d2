/*
 * Runs the FFmpeg-based converter on real audio and checks the files it writes, not only the
 * answers it gives. Sources are mostly generated by the ffmpeg command line in a scratch folder,
 * passed to Convert, Measure or ShiftGain, and the output is then probed, decoded, parsed frame by
 * frame or read by ffmpeg's own loudness filter as a second opinion. ShiftGain takes the source's
 * loudness figure as an argument, so the shift tests call Measure first and hand its result on.
 * Refusals are compared by their exact wording, so changing a reason's text in the converter means
 * changing it here too.
 */
#include "audio/ffmpeg/FfmpegAudioConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "audio/GainShift.h"
#include "audio/ffmpeg/AudioFixtures.h"
#include "core/Catalogue.h"
#include "core/Soundtrack.h"
#include "fakes/RecordingDialogs.h"
#include "fakes/ScratchFolder.h"
#include "host/AudioConverter.h"
#include "host/NativeHost.h"
#include "host/ToolSettings.h"

namespace {

using fakes::ScratchFolder;
using fixtures::MakeAudio;
using fixtures::Sine;

// The macro has to expand to a string literal, since the path is formed by joining adjacent
// literals. Tests only read this checked-in file and write their results to a scratch folder.
const std::string kTone = GRVX3_TEST_DATA "/tone.mp3";
// Long enough for the loudness measure, which works on blocks of 400 ms. The noise sources below
// spell out the same length as d=3 in their own text, so changing this constant does not change
// them.
constexpr double kSeconds = 3;

// The name the tool gives a slot whose music file holds `bytes`.
std::string ShownName(const ScratchFolder& scratch, const std::string& bytes) {
    // The bytes are put where the tool expects the slot's music, and the name is then read through
    // the real file system class. The folder is created first because the scratch folder does not
    // yet hold the path that MusicFile answers.
    const std::string game = scratch.In("game");
    const std::string music = core::MusicFile(game, core::StemOf(4));
    std::filesystem::create_directories(std::filesystem::path(music).parent_path());
    ScratchFolder::Put(music, bytes);
    host::NativeFileSystem files;
    fakes::RecordingDialogs dialogs;
    core::Soundtrack soundtrack(files, dialogs);
    return soundtrack.GetTrackName(music);
}

// The loudness ffmpeg's own EBU R128 filter gives a file, to hold the converter's meter against.
host::LoudnessFigure FfmpegFigure(const std::string& path) {
    // ffmpeg logs to standard error, hence the redirection into the pipe. The filter can also log
    // running figures while it works, and regex_search takes the first match, so only the tail,
    // which holds the closing summary, is kept.
    const std::string out =
        fixtures::Shell("ffmpeg -nostdin -hide_banner -i " + fixtures::Quoted(path) +
                        " -af ebur128=peak=true -f null - 2>&1 | tail -n 12");
    std::smatch integrated;
    std::smatch peak;
    // The patterns accept plain numbers only, so this helper suits audible sources: silence has a
    // peak of -inf, which would not match. These are EXPECT checks because an ASSERT cannot be
    // used in a function that returns a value; without a match, stod throws on the empty text and
    // the test fails there.
    EXPECT_TRUE(std::regex_search(out, integrated, std::regex(R"(I:\s+(-?[0-9.]+) LUFS)"))) << out;
    EXPECT_TRUE(std::regex_search(out, peak, std::regex(R"(Peak:\s+(-?[0-9.]+) dBFS)"))) << out;
    return {.IntegratedLufs = std::stod(integrated[1]), .TruePeakDbtp = std::stod(peak[1])};
}

// Leaving out `lufs` asks for a conversion without loudness matching. Progress and Cancel keep
// their defaults, and a test that needs them sets them on the request afterwards.
host::ConvertRequest Request(const std::string& source, const std::string& target,
                             const host::StreamFormat& stock,
                             std::optional<double> lufs = std::nullopt) {
    host::ConvertRequest request;
    request.Source = source;
    request.Target = target;
    request.Format = stock;
    request.TargetLufs = lufs;
    return request;
}

// One source format with the stock form it is turned into. The stock forms differ from their
// sources in rate or channels in several rows, so resampling and mixing are exercised along with
// decoding.
struct FormatCase {
    const char* name;
    const char* file;
    // Has to begin with -ac and the channel count, because the test reads the expected number of
    // source channels from the start of this text.
    std::string options;  // ffmpeg's output options: codec, channels, tags
    // Used twice: as the rate the sine is generated at and as the rate the conversion must report
    // for the source.
    int sourceRate;
    host::StreamFormat stock;
    std::string shown;  // the name the tool gives the converted slot
    const char* kind;   // the source's format, as the conversion reports it
};

// The names hold spaces, so each is quoted to reach ffmpeg as a single argument.
std::string Tags(const std::string& artist, const std::string& title) {
    return "-metadata artist=" + fixtures::Quoted(artist) +
           " -metadata title=" + fixtures::Quoted(title);
}

// Takes each format through the whole path: generate, convert, probe, decode, parse the frames,
// and read the name back from the tags as the tool would show it.
TEST(FfmpegAudioConverterTest, EachFormatBecomesAnExactLengthMp3OfTheStockFormNamedByItsTags) {
    // The Opus title goes in as UTF-8, with the accented letter as the two bytes C3 A9, and must
    // be shown as the single byte E9. The WAV row carries no tags and must therefore be shown as
    // Unknown.
    const std::vector<FormatCase> cases = {
        {"FLAC",
         "song.flac",
         "-ac 2 -c:a flac " + Tags("Flac Band", "Lossless Song"),
         48000,
         {.SampleRate = 44100, .Channels = 2, .BitrateKbps = 128},
         "Flac Band - Lossless Song",
         "FLAC"},
        {"Ogg Vorbis",
         "song.ogg",
         "-ac 2 -c:a libvorbis " + Tags("Vorbis Band", "Ogg Song"),
         44100,
         {.SampleRate = 22050, .Channels = 1, .BitrateKbps = 64},
         "Vorbis Band - Ogg Song",
         "Vorbis"},
        {"Opus",
         "song.opus",
         "-ac 2 -c:a libopus " + Tags("Opus Band", "Caf\xC3\xA9 Song"),
         48000,
         {.SampleRate = 48000, .Channels = 2, .BitrateKbps = 192},
         "Opus Band - Caf\xE9 Song",
         "Opus"},
        {"M4A AAC",
         "song.m4a",
         "-ac 2 -c:a aac " + Tags("AAC Band", "Apple Song"),
         44100,
         {.SampleRate = 44100, .Channels = 2, .BitrateKbps = 160},
         "AAC Band - Apple Song",
         "AAC"},
        {"WAV without tags",
         "song.wav",
         "-ac 1 -c:a pcm_s16le",
         22050,
         {.SampleRate = 44100, .Channels = 2, .BitrateKbps = 128},
         "Unknown",
         "WAV"},
        // AIFF keeps the artist as the file's author.
        {"AIFF",
         "song.aiff",
         "-ac 2 -c:a pcm_s16be -metadata author='Aiff Band' -metadata title='Big Endian'",
         44100,
         {.SampleRate = 32000, .Channels = 1, .BitrateKbps = 96},
         "Aiff Band - Big Endian",
         "AIFF"},
        {"MP3 at another rate",
         "song.mp3",
         "-ac 2 -c:a libmp3lame -b:a 192k " + Tags("Mp3 Band", "Resampled"),
         48000,
         {.SampleRate = 22050, .Channels = 2, .BitrateKbps = 64},
         "Mp3 Band - Resampled",
         "MP3"},
    };
    audio::FfmpegAudioConverter converter;
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that a target left by an earlier format cannot pass for
        // this one's.
        ScratchFolder scratch;
        const std::string source = scratch.In(c.file);
        MakeAudio(source, Sine(0.3, c.sourceRate, kSeconds), c.options);
        const std::string target = scratch.In("converted.mp3");
        std::vector<double> progress;
        const host::AudioResult result =
            converter.Convert({.Source = source,
                               .Target = target,
                               .Format = c.stock,
                               .TargetLufs = std::nullopt,
                               .Progress = [&](double done) { progress.push_back(done); }});
        ASSERT_TRUE(result.Ok) << result.Reason;
        EXPECT_EQ(result.Reason, "");
        // What was decoded and what was written, as the user is told.
        EXPECT_EQ(result.Converted.SourceKind, c.kind);
        EXPECT_EQ(result.Converted.SourceRate, c.sourceRate);
        // "-ac 1" at the start of the options means a mono source; the other rows all ask for two
        // channels.
        EXPECT_EQ(result.Converted.SourceChannels, c.options.starts_with("-ac 1") ? 1 : 2);
        EXPECT_EQ(result.Converted.Written.SampleRate, c.stock.SampleRate);
        EXPECT_EQ(result.Converted.Written.Channels, c.stock.Channels);
        // The expected rate comes from the converter's own rule, whose values are pinned by the
        // table in the next test. The 64 kbit/s stock at 22,050 Hz, for instance, is written at
        // 128.
        EXPECT_EQ(result.Converted.Written.BitrateKbps, audio::ConvertedBitrateKbps(c.stock));

        const fixtures::Probed probed = fixtures::Probe(target);
        EXPECT_EQ(probed.codec, "mp3");
        EXPECT_EQ(probed.sampleRate, c.stock.SampleRate);
        EXPECT_EQ(probed.channels, c.stock.Channels);
        // The info frame's delay and padding give back the samples that went in, to within one
        // frame (1,152 samples, or 576 at the lower rates) for the resampler's edges.
        const long expected = std::lround(kSeconds * c.stock.SampleRate);
        // Three seconds at 22,050 Hz must decode to 66,150 samples, give or take 576; at 44,100 Hz
        // to 132,300, give or take 1,152.
        const long frame = c.stock.SampleRate >= 32000 ? 1152 : 576;
        EXPECT_NEAR(fixtures::DecodedSamples(target), expected, frame);

        const std::string bytes = fixtures::ReadAll(target);
        const auto frames = fixtures::FramesOf(bytes);
        // Stops the test here if the frames were not found, since front() below needs at least one
        // and a loop over none would pass without checking anything.
        ASSERT_GT(frames.size(), 10u);
        // The bit rate must be constant through the file, the leading info frame included.
        for (const auto& found : frames) {
            EXPECT_EQ(found.header.BitrateKbps, audio::ConvertedBitrateKbps(c.stock));
        }
        // The info frame has to be the very first one, ahead of the audio: that is where a decoder
        // looks for the delay and padding that make the length exact.
        EXPECT_TRUE(audio::IsInfoFrame(
            reinterpret_cast<const unsigned char*>(bytes.data() + frames.front().offset),
            frames.front().header));
        EXPECT_EQ(ShownName(scratch, bytes), c.shown);

        // An ASSERT, because front() and back() on an empty vector are undefined.
        ASSERT_FALSE(progress.empty());
        // Progress may repeat a value but not go back, and it must end on exactly 1.0, not merely
        // close to it.
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_GE(progress.front(), 0.0);
        EXPECT_EQ(progress.back(), 1.0);
    }
}

// Pins the rule by which a stock form is turned into the bit rate to write, without converting any
// audio.
TEST(FfmpegAudioConverterTest, TheBitRateIsTheStocksButNoLessThan128AndOneMpegAllows) {
    struct Case {
        host::StreamFormat stock;
        int expected;
    };
    // A stock of 32 is lifted to the floor of 128, and 130 goes up to 160, the next rate MPEG-1
    // Layer III has. At 22,050 Hz 144 is kept, as the lower sample rates have their own list,
    // which ends at 160; that is why 400 at 16,000 Hz comes down to 160. A sample rate MP3 does
    // not have, such as 96,000 or 0, answers 0.
    const std::vector<Case> cases = {
        {{.SampleRate = 44100, .Channels = 2, .BitrateKbps = 32}, 128},
        {{.SampleRate = 44100, .Channels = 2, .BitrateKbps = 192}, 192},
        {{.SampleRate = 48000, .Channels = 2, .BitrateKbps = 320}, 320},
        {{.SampleRate = 22050, .Channels = 1, .BitrateKbps = 64}, 128},
        {{.SampleRate = 22050, .Channels = 1, .BitrateKbps = 144}, 144},
        {{.SampleRate = 16000, .Channels = 2, .BitrateKbps = 400}, 160},
        {{.SampleRate = 44100, .Channels = 2, .BitrateKbps = 130}, 160},
        {{.SampleRate = 96000, .Channels = 2, .BitrateKbps = 128}, 0},
        {{.SampleRate = 0, .Channels = 2, .BitrateKbps = 128}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stock.SampleRate) + " Hz at " +
                     std::to_string(c.stock.BitrateKbps));
        EXPECT_EQ(audio::ConvertedBitrateKbps(c.stock), c.expected);
    }
}

// Holds Measure against a separate meter over mono, stereo and surround sources.
TEST(FfmpegAudioConverterTest, MeasuresAsFfmpegsOwnLoudnessFilterDoes) {
    struct Case {
        const char* name;
        std::string source;
        std::string options;
    };
    // The 5.1 source matters because the measure weighs the surround channels more and leaves the
    // low-frequency channel out, so the figure is right only if the channel layout reaches the
    // meter.
    const std::vector<Case> cases = {
        {"a loud stereo sine", Sine(0.5, 48000, kSeconds), "-ac 2 -c:a flac"},
        {"a quiet stereo sine", Sine(0.02, 44100, kSeconds), "-ac 2 -c:a flac"},
        {"a mono sine", Sine(0.2, 22050, kSeconds, 1000), "-ac 1 -c:a flac"},
        {"pink noise", "anoisesrc=d=3:c=pink:r=44100:a=0.3:seed=7", "-ac 2 -c:a flac"},
        {"5.1 noise", "anoisesrc=d=3:c=pink:r=48000:a=0.1:seed=3",
         "-af aformat=channel_layouts=5.1 -c:a flac"},
    };
    audio::FfmpegAudioConverter converter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const std::string path = scratch.In("audio.flac");
        MakeAudio(path, c.source, c.options);
        std::string reason;
        // Both the progress callback and the cancellation may be left out, as an empty function
        // and a null pointer.
        const auto figure = converter.Measure(path, reason, {}, nullptr);
        ASSERT_TRUE(figure.has_value()) << reason;
        const host::LoudnessFigure reference = FfmpegFigure(path);
        // ffmpeg prints its summary to one decimal, so up to 0.05 of the difference is rounding
        // alone. The true peak gets more room because it is estimated by oversampling, and two
        // meters may do that differently.
        EXPECT_NEAR(figure->IntegratedLufs, reference.IntegratedLufs, 0.15);
        EXPECT_NEAR(figure->TruePeakDbtp, reference.TruePeakDbtp, 0.3);
    }
}

// Checks a matched conversion from two sides: the figure the converter reports for its result, and
// what two meters find in the file it wrote.
TEST(FfmpegAudioConverterTest, AConversionReachesTheTargetLoudnessUnderTheTruePeakCeiling) {
    struct Case {
        const char* name;
        const char* file;
        std::string source;
        std::string options;
        host::StreamFormat stock;
        double target;
        bool peakBound;  // the ceiling, not the target, sets the gain
    };
    const host::StreamFormat stereo{.SampleRate = 44100, .Channels = 2, .BitrateKbps = 128};
    // The first four rows can be brought to their targets. The noise has peaks far above its
    // loudness, so raising it to -6 would push them over the ceiling; there the gain has to stop
    // early.
    const std::vector<Case> cases = {
        {"a quiet FLAC made louder", "quiet.flac", Sine(0.015, 48000, kSeconds), "-ac 2 -c:a flac",
         stereo, -16, false},
        {"a loud FLAC made quieter", "loud.flac", Sine(0.8, 44100, kSeconds), "-ac 2 -c:a flac",
         stereo, -23, false},
        {"Ogg to mono at a lower rate",
         "song.ogg",
         Sine(0.1, 44100, kSeconds),
         "-ac 2 -c:a libvorbis",
         {.SampleRate = 22050, .Channels = 1, .BitrateKbps = 64},
         -19.5,
         false},
        {"a loud MP3 made quieter", "loud.mp3", Sine(0.7, 44100, kSeconds), "-ac 2 -c:a libmp3lame",
         stereo, -20, false},
        {"noise held under the ceiling", "noise.flac", "anoisesrc=d=3:c=pink:r=44100:a=0.25:seed=5",
         "-ac 2 -c:a flac", stereo, -6, true},
    };
    audio::FfmpegAudioConverter converter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const std::string source = scratch.In(c.file);
        MakeAudio(source, c.source, c.options);
        const std::string target = scratch.In("converted.mp3");
        const host::AudioResult result =
            converter.Convert(Request(source, target, c.stock, c.target));
        ASSERT_TRUE(result.Ok) << result.Reason;

        // The reached figure is the written file's, as an independent meter reads it.
        const host::LoudnessFigure written = FfmpegFigure(target);
        EXPECT_NEAR(result.Reached.IntegratedLufs, written.IntegratedLufs, 0.15);
        // The ceiling of -1 dBTP holds for every row, whether or not it was what set the gain.
        EXPECT_LE(result.Reached.TruePeakDbtp, -1.0);
        // libebur128 on the written file, decoded as the game decodes it.
        std::string reason;
        const std::optional<host::LoudnessFigure> measured =
            converter.Measure(target, reason, {}, nullptr);
        ASSERT_TRUE(measured.has_value()) << reason;
        EXPECT_EQ(result.PeakLimited, c.peakBound);
        // When the ceiling sets the gain, the result must fall clearly short, below -6.5 for the
        // target of -6. The peak must still come above -2.5, which shows that the gain was taken
        // close to the ceiling and not cut back further than needed.
        if (c.peakBound) {
            EXPECT_LT(result.Reached.IntegratedLufs, c.target - 0.5);
            EXPECT_GT(result.Reached.TruePeakDbtp, -2.5);
        } else {
            // Without the ceiling in play, both meters must find the written file within 0.3 of
            // the target; for a target of -19.5 that is from -19.8 to -19.2.
            EXPECT_NEAR(measured->IntegratedLufs, c.target, 0.3);
            EXPECT_NEAR(written.IntegratedLufs, c.target, 0.3);
        }
    }
}

// MP3 files made with the LAME encoder inside ffmpeg, constant 128 kbit/s with LAME's info frame.
std::string LameMp3(const ScratchFolder& scratch, const std::string& name, double amplitude) {
    // Three seconds at 44,100 Hz are 132,300 samples, or about 115 frames of 1,152, well over the
    // ten that ExpectOnlyGainsMoved asks for.
    const std::string path = scratch.In(name);
    MakeAudio(path, Sine(amplitude, 44100, kSeconds), "-ac 2 -c:a libmp3lame -b:a 128k");
    return path;
}

// Checks that `shifted` is `original` with every audio frame's gains moved by `steps`: the same
// bytes before the first frame, the same frames with the same headers and main data, the info
// frame untouched.
void ExpectOnlyGainsMoved(const std::string& original, const std::string& shifted, int steps) {
    // An ASSERT that fails in here returns from this helper only; the calling test records the
    // failure and carries on with its own checks. Equal sizes come first, as the offsets found in
    // one file are used to read the other.
    ASSERT_EQ(shifted.size(), original.size());
    const auto before = fixtures::FramesOf(original);
    const auto after = fixtures::FramesOf(shifted);
    ASSERT_EQ(after.size(), before.size());
    ASSERT_GT(before.size(), 10u);
    EXPECT_EQ(shifted.substr(0, before.front().offset), original.substr(0, before.front().offset));
    const auto* in = reinterpret_cast<const unsigned char*>(original.data());
    const auto* out = reinterpret_cast<const unsigned char*>(shifted.data());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const auto& frame = before[i];
        // Checked before the frame is cut out of both files at the same offset; otherwise one
        // shifted frame would make all later comparisons meaningless.
        ASSERT_EQ(after[i].offset, frame.offset);
        const std::string originalFrame = original.substr(frame.offset, frame.header.Length);
        const std::string shiftedFrame = shifted.substr(frame.offset, frame.header.Length);
        // Only the first frame can be the info frame. It carries no audio, so its bytes must be
        // copied as they are, and the gain checks below do not apply to it.
        if (i == 0 && audio::IsInfoFrame(in + frame.offset, frame.header)) {
            EXPECT_EQ(shiftedFrame, originalFrame) << "the info frame";
            continue;
        }
        // Where the main data starts: after the 4 header bytes, the 2 of the CRC if there is one,
        // and the side information. A stereo MPEG-1 frame without a CRC has 32 bytes of side
        // information, so its main data starts at byte 36. The part in between is not compared as
        // a whole, because the gains lie in the side information and a CRC covers it, so both may
        // change.
        const std::size_t data = 4 + (frame.header.HasCrc ? 2 : 0) + frame.header.SideInfo;
        EXPECT_EQ(shiftedFrame.substr(0, 4), originalFrame.substr(0, 4)) << "frame " << i;
        EXPECT_EQ(shiftedFrame.substr(data), originalFrame.substr(data)) << "frame " << i;
        // Each granule holds one gain per channel: four in a stereo MPEG-1 frame, which has two
        // granules, and one in a mono frame at 22.05 kHz, which has one.
        for (int g = 0; g < frame.header.Granules; ++g) {
            for (int ch = 0; ch < frame.header.Channels; ++ch) {
                const int gain = audio::GlobalGain(in + frame.offset, frame.header, g, ch);
                // The field has 8 bits, so a gain stops at either end instead of wrapping round: 3
                // moved by -7 must become 0, and 250 moved by 120 must become 255.
                EXPECT_EQ(audio::GlobalGain(out + frame.offset, frame.header, g, ch),
                          std::clamp(gain + steps, 0, 255))
                    << "frame " << i;
            }
        }
    }
    // Whatever follows the last frame, such as a tag, must be unchanged too. If nothing follows,
    // both sides are empty, since substr accepts a start equal to the size.
    EXPECT_EQ(shifted.substr(before.back().offset + before.back().header.Length),
              original.substr(before.back().offset + before.back().header.Length));
}

// Checks a shift both ways: at the level of bytes, that nothing but the gains moved, and by
// loudness, that the sound moved by the amount the steps stand for.
TEST(FfmpegAudioConverterTest, ShiftingTheGainMovesOnlyTheGainsByAStepsDecibelsEach) {
    struct Case {
        const char* name;
        double amplitude;  // of the sine; 0 for the checked-in tone
        int steps;
    };
    // The rows go up and down, by even and odd counts. The tone adds a mono file at a lower rate,
    // whose frames are laid out differently from those of the stereo files LameMp3 makes.
    const std::vector<Case> cases = {
        {"a quiet MP3 up by four", 0.03, 4},         {"a quiet MP3 up by one", 0.03, 1},
        {"a loud MP3 down by two", 0.5, -2},         {"a loud MP3 down by seven", 0.5, -7},
        {"the 22.05 kHz mono tone up by two", 0, 2},
    };
    audio::FfmpegAudioConverter converter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        // Zero serves as a marker and is written as a literal in the table, so the exact
        // comparison of doubles is reliable here.
        const std::string source =
            c.amplitude == 0 ? kTone : LameMp3(scratch, "source.mp3", c.amplitude);
        const std::string target = scratch.In("shifted.mp3");
        std::string reason;
        const auto before = converter.Measure(source, reason, {}, nullptr);
        ASSERT_TRUE(before.has_value()) << reason;
        std::vector<double> progress;
        // The source's own figure is passed in, so it has to be measured from this same file
        // beforehand; the figure for the result is built on it.
        const host::AudioResult result = converter.ShiftGain(
            source, *before, target, c.steps, [&](double done) { progress.push_back(done); },
            nullptr);
        ASSERT_TRUE(result.Ok) << result.Reason;

        ExpectOnlyGainsMoved(fixtures::ReadAll(source), fixtures::ReadAll(target), c.steps);
        // Four steps up should add 4 × 1.505 = 6.02 dB, and seven down should take away 10.535 dB,
        // to the loudness and the true peak alike.
        const double moved = audio::kGainStepDb * c.steps;
        EXPECT_NEAR(result.Reached.IntegratedLufs - before->IntegratedLufs, moved, 0.1);
        EXPECT_NEAR(result.Reached.TruePeakDbtp - before->TruePeakDbtp, moved, 0.3);
        EXPECT_NEAR(result.Reached.IntegratedLufs, FfmpegFigure(target).IntegratedLufs, 0.15);
        ASSERT_FALSE(progress.empty());
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_EQ(progress.back(), 1.0);
    }
}

// The shifted file's figure is worked out from the source's, not measured: it must be what a
// measurement of the written file finds, for quiet and loud sources alike, and for a loud one
// carried over full scale, which the decoder's float samples keep unclipped.
TEST(FfmpegAudioConverterTest, AShiftsFigureIsWhatMeasuringTheWrittenFileFinds) {
    struct Source {
        const char* name;
        double amplitude;  // of the sine; 0 for the checked-in tone
    };
    const Source sources[] = {
        {"the 22.05 kHz mono tone", 0}, {"a quiet MP3", 0.03}, {"a loud MP3", 0.5}};
    audio::FfmpegAudioConverter converter;
    // Gathers the worst difference over all sources and steps, to be printed after the loops.
    double largest = 0;
    for (const Source& c : sources) {
        ScratchFolder scratch;
        const std::string source =
            c.amplitude == 0 ? kTone : LameMp3(scratch, "source.mp3", c.amplitude);
        std::string reason;
        const auto before = converter.Measure(source, reason, {}, nullptr);
        ASSERT_TRUE(before.has_value()) << reason;
        // Thirteen shifts for each source. Zero is among them: a shift by nothing must still
        // succeed and leave a file that can be measured. The target's name is the same each time,
        // so ShiftGain also has to replace a file that is already there.
        for (int steps = -6; steps <= 6; ++steps) {
            SCOPED_TRACE(std::string(c.name) + " by " + std::to_string(steps));
            const std::string target = scratch.In("shifted.mp3");
            const host::AudioResult result =
                converter.ShiftGain(source, *before, target, steps, {}, nullptr);
            ASSERT_TRUE(result.Ok) << result.Reason;
            const auto measured = converter.Measure(target, reason, {}, nullptr);
            ASSERT_TRUE(measured.has_value()) << reason;
            // Far tighter than the comparisons with ffmpeg's filter, because the same meter is
            // used on both sides and only the arithmetic is under test.
            EXPECT_NEAR(result.Reached.IntegratedLufs, measured->IntegratedLufs, 0.01);
            EXPECT_NEAR(result.Reached.TruePeakDbtp, measured->TruePeakDbtp, 0.01);
            largest = std::max({largest,
                                std::abs(result.Reached.IntegratedLufs - measured->IntegratedLufs),
                                std::abs(result.Reached.TruePeakDbtp - measured->TruePeakDbtp)});
        }
    }
    // For information only; the checks in the loop have already held each difference to 0.01.
    std::printf("largest difference from a measurement: %.6f\n", largest);

    // Raised so far that every gain is held at 255, the file is measured: the arithmetic would
    // claim a level the held gains never reach.
    ScratchFolder scratch;
    std::string reason;
    const auto before = converter.Measure(kTone, reason, {}, nullptr);
    ASSERT_TRUE(before.has_value()) << reason;
    const int steps = 120;
    const host::AudioResult held =
        converter.ShiftGain(kTone, *before, scratch.In("held.mp3"), steps, {}, nullptr);
    ASSERT_TRUE(held.Ok) << held.Reason;
    const auto measured = converter.Measure(scratch.In("held.mp3"), reason, {}, nullptr);
    ASSERT_TRUE(measured.has_value()) << reason;
    EXPECT_NEAR(held.Reached.IntegratedLufs, measured->IntegratedLufs, 0.01);
    EXPECT_NEAR(held.Reached.TruePeakDbtp, measured->TruePeakDbtp, 0.01);
    // By arithmetic alone, 120 steps would add 120 × 1.505 = 180.6 dB. The reported loudness must
    // stay more than 1 below that, which proves that the gains were held at their limit and that
    // the figure takes this into account.
    EXPECT_LT(held.Reached.IntegratedLufs, before->IntegratedLufs + audio::kGainStepDb * steps - 1);
}

// A shift moves only in whole steps, so a target is met as nearly as rounding to a step allows.
// This is the calculation a caller makes to turn a target into steps.
TEST(FfmpegAudioConverterTest, WholeStepsBringAnMp3WithinThreeQuartersOfAUnitOfTheTarget) {
    struct Case {
        double amplitude;
        double target;
    };
    // Targets such as -14.3 and -24.75 are unlikely to lie a whole number of steps away, so the
    // rounding has something to do in both directions.
    const std::vector<Case> cases = {{0.03, -20}, {0.03, -14.3}, {0.5, -17.8}, {0.5, -24.75}};
    audio::FfmpegAudioConverter converter;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.amplitude) + " to " + std::to_string(c.target));
        ScratchFolder scratch;
        const std::string source = LameMp3(scratch, "source.mp3", c.amplitude);
        std::string reason;
        const auto measured = converter.Measure(source, reason, {}, nullptr);
        ASSERT_TRUE(measured.has_value()) << reason;
        // Steps of the gain's true size, 1.505 dB: counted in steps of 1.5 dB, ten steps would
        // miss by another 0.05 dB on top of the rounding's 0.75.
        const int steps = static_cast<int>(
            std::lround((c.target - measured->IntegratedLufs) / audio::kGainStepDb));
        const host::AudioResult result =
            converter.ShiftGain(source, *measured, scratch.In("shifted.mp3"), steps, {}, nullptr);
        ASSERT_TRUE(result.Ok) << result.Reason;
        EXPECT_NEAR(result.Reached.IntegratedLufs, c.target, 0.75);
    }
}

// Puts the four kinds of work behind one function type, so that the same cancelling callback and
// the same checks serve them all.
TEST(FfmpegAudioConverterTest, ACancelStopsEachKindOfWorkWhereItIs) {
    ScratchFolder scratch;
    // Long enough for many progress reports: cancelling at a fifth leaves about 16 seconds of
    // audio undone.
    constexpr double kLong = 20;
    const std::string flac = scratch.In("long.flac");
    MakeAudio(flac, Sine(0.3, 44100, kLong), "-ac 2 -c:a flac");
    const std::string mp3 = scratch.In("long.mp3");
    MakeAudio(mp3, Sine(0.3, 44100, kLong), "-ac 2 -c:a libmp3lame -b:a 128k");
    const host::StreamFormat stock{.SampleRate = 44100, .Channels = 2, .BitrateKbps = 128};
    audio::FfmpegAudioConverter converter;
    std::string reason;
    // Measured ahead and without a cancellation, since the gain shift needs the figure as its
    // input.
    const std::optional<host::LoudnessFigure> mp3Figure =
        converter.Measure(mp3, reason, {}, nullptr);
    ASSERT_TRUE(mp3Figure.has_value()) << reason;

    // Each call is cancelled from its progress report once a fifth of it is done, and answers
    // the cancel's reason at the next packet or frame it comes to.
    using Call =
        std::function<std::string(const host::ProgressCallback&, const host::Cancellation*)>;
    auto conversion = [&](std::optional<double> lufs) -> Call {
        // `lufs` is captured by value because it is a parameter of the outer lambda and is gone by
        // the time the returned function runs. The rest are locals of the test, which outlive the
        // calls, so references to them are enough.
        return [&, lufs](const host::ProgressCallback& progress, const host::Cancellation* cancel) {
            host::ConvertRequest request = Request(flac, scratch.In("out.mp3"), stock, lufs);
            request.Progress = progress;
            request.Cancel = cancel;
            const host::AudioResult result = converter.Convert(request);
            // A run that finishes answers a word of its own, so a cancel that was ignored shows up
            // as a mismatch in the comparison below.
            return result.Ok ? std::string("converted") : result.Reason;
        };
    };
    const std::pair<const char*, Call> calls[] = {
        {"a conversion", conversion(std::nullopt)},
        {"a matched conversion", conversion(-16)},
        {"a measurement",
         [&](const host::ProgressCallback& progress, const host::Cancellation* cancel) {
             std::string why;
             return converter.Measure(flac, why, progress, cancel) ? std::string("measured") : why;
         }},
        {"a gain shift",
         [&](const host::ProgressCallback& progress, const host::Cancellation* cancel) {
             const host::AudioResult result =
                 converter.ShiftGain(mp3, *mp3Figure, scratch.In("out.mp3"), 2, progress, cancel);
             return result.Ok ? std::string("shifted") : result.Reason;
         }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        // A new one for each call; one that had been cancelled before would stop the next piece of
        // work at its start.
        host::Cancellation cancel;
        double last = 0;
        const std::string answer = call(
            [&](double done) {
                last = done;
                // The cancel is given from inside the callback, while the work is under way. Later
                // reports may give it again, which does no harm.
                if (done >= 0.2) {
                    cancel.Cancel();
                }
            },
            &cancel);
        EXPECT_EQ(answer, host::kCancelledReason);
        // The last report must come before 0.3, so the work has to stop within a tenth of its
        // length after the cancel; in 20 seconds of audio that is 2 seconds.
        EXPECT_LT(last, 0.3);
    }
}

// Covers three outcomes: sources that are refused, sources that convert but cannot be matched, and
// a stock form that MP3 cannot hold.
TEST(FfmpegAudioConverterTest, WhatIsNoAudioOrIsCutShortIsRefusedWithAReason) {
    ScratchFolder scratch;
    const std::string text = scratch.In("notes.flac");
    // Named like a FLAC file on purpose, so the answer has to come from the content and not from
    // the extension.
    ScratchFolder::Put(text, "These are my notes, not music.\n");
    const std::string whole = scratch.In("whole.flac");
    MakeAudio(whole, Sine(0.3, 44100, 8), "-ac 2 -c:a flac");
    const std::string bytes = fixtures::ReadAll(whole);
    const std::string truncated = scratch.In("truncated.flac");
    // The first half keeps the FLAC header, so the file opens as audio and its loss comes to light
    // only further on. That is why it has a reason of its own in the table.
    ScratchFolder::Put(truncated, bytes.substr(0, bytes.size() / 2));
    const std::string missing = scratch.In("missing.flac");
    // A few hundred bytes of one letter and an ID3v1 tag: FFmpeg guesses raw ADPCM for them, at a
    // score it calls a possible misdetection.
    const std::string filler = scratch.In("filler.mp3");
    // 500 letters and a tag of 3 + 125 = 128 bytes, the size of an ID3v1 tag, make 628 bytes. The
    // zeros need the counting constructor, as a string literal would end at the first of them.
    ScratchFolder::Put(filler, std::string(500, 'b') + "TAG" + std::string(125, '\0'));
    const std::string silent = scratch.In("silent.flac");
    MakeAudio(silent, "anullsrc=r=44100:cl=stereo:d=2", "-c:a flac");

    struct Case {
        const char* name;
        std::string path;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"a text file", text, "it is not an audio file that can be read"},
        {"a truncated FLAC", truncated,
         "it ends before its audio does (the file is cut short or damaged)"},
        {"a missing file", missing, "it is not an audio file that can be read"},
        {"bytes that only might be audio", filler, "it is not an audio file that can be read"},
    };
    audio::FfmpegAudioConverter converter;
    const host::StreamFormat stock{.SampleRate = 44100, .Channels = 2, .BitrateKbps = 128};
    // A plain conversion, a matched one and a measurement must all give the same reason for the
    // same file, so the user reads one explanation whichever was asked for.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const host::AudioResult converted =
            converter.Convert(Request(c.path, scratch.In("out.mp3"), stock));
        EXPECT_FALSE(converted.Ok);
        EXPECT_EQ(converted.Reason, c.reason);
        const host::AudioResult matched =
            converter.Convert(Request(c.path, scratch.In("out.mp3"), stock, -16));
        EXPECT_FALSE(matched.Ok);
        EXPECT_EQ(matched.Reason, c.reason);
        std::string reason;
        EXPECT_FALSE(converter.Measure(c.path, reason, {}, nullptr).has_value());
        EXPECT_EQ(reason, c.reason);
    }

    // Silence, or a click shorter than one block of the measure, converts as it is: no gain
    // brings it to a loudness, so a matched conversion says it went in unmatched.
    const std::string click = scratch.In("click.wav");
    // 0.097 seconds are about 4,278 samples at 44,100 Hz, while a block of 400 ms takes 17,640, so
    // not even one block is filled however loud the click is.
    MakeAudio(click, Sine(0.9, 44100, 0.097, 1000), "-ac 2 -c:a pcm_s16le");
    const std::pair<std::string, const char*> unmeasurable[] = {{silent, host::kSilentReason},
                                                                {click, host::kTooShortReason}};
    for (const auto& [path, why] : unmeasurable) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(converter.Convert(Request(path, scratch.In("out.mp3"), stock)).Ok);
        const host::AudioResult matched =
            converter.Convert(Request(path, scratch.In("out.mp3"), stock, -16));
        // A matched conversion of such a file is still a success: Ok is true, Reason stays empty,
        // and Unmatched alone says why no gain was applied. A caller that looks only at Ok would
        // miss that the target was not met.
        EXPECT_TRUE(matched.Ok) << matched.Reason;
        EXPECT_EQ(matched.Reason, "");
        EXPECT_EQ(matched.Unmatched, why);
        EXPECT_EQ(fixtures::Probe(scratch.In("out.mp3")).codec, "mp3");
        std::string reason;
        // Measure has no file to deliver, so for the same source it answers no figure and gives
        // the cause as its reason.
        EXPECT_FALSE(converter.Measure(path, reason, {}, nullptr).has_value());
        EXPECT_EQ(reason, why);
    }

    // The empty figure plays no part in the outcome: the text holds no MPEG frames whose gains
    // could be moved, and that is the reason given.
    const host::AudioResult shifted =
        converter.ShiftGain(text, {}, scratch.In("out.mp3"), 2, {}, nullptr);
    EXPECT_FALSE(shifted.Ok);
    EXPECT_EQ(shifted.Reason, "it holds no MPEG Layer III audio");

    // The source is the whole FLAC, which is good audio, so the refusal can only come from the
    // form asked for. MP3 has no rate of 96,000 Hz, the case for which ConvertedBitrateKbps
    // answers 0.
    const host::AudioResult badForm = converter.Convert(Request(
        whole, scratch.In("out.mp3"), {.SampleRate = 96000, .Channels = 2, .BitrateKbps = 128}));
    EXPECT_FALSE(badForm.Ok);
    EXPECT_EQ(badForm.Reason,
              "the stock track's form (96000 Hz, 2 channels) is not one MP3 can take");
}

// These limits are judged from what the header declares, before any output is made, so a small
// file cannot cause a great deal of work or memory use.
TEST(FfmpegAudioConverterTest, AFormOrLengthBeyondTheBoundsIsRefusedBeforeAnythingIsWritten) {
    // 352,800 stereo samples: at 1 Hz, 98 hours, each second of which would become 44,100.
    const std::string samples(352800 * 4, '\x20');
    struct Case {
        const char* name;
        fixtures::Wav wav;
        std::string reason;
    };
    // Added one by one: GCC 12 takes a list of such cases for one whose strings may be unset.
    std::vector<Case> cases;
    // Takes the place of a braced list, for the compiler's sake, while keeping each case to one
    // call.
    auto refused = [&cases](const char* name, const fixtures::Wav& wav, const std::string& reason) {
        cases.push_back({name, wav, reason});
    };
    // 1 and 999 lie below the lowest rate accepted and 768,001 just above the highest. Together
    // with the test of the bounds further down, this fixes the range at 1,000 to 768,000 Hz, both
    // ends included.
    refused("1 Hz", {.rate = 1, .samples = samples}, "it declares a sample rate of 1 Hz");
    refused("999 Hz", {.rate = 999, .samples = samples}, "it declares a sample rate of 999 Hz");
    refused("768,001 Hz", {.rate = 768001, .samples = samples},
            "it declares a sample rate of 768001 Hz");
    // The resampler's filter for this rate alone would take 1.6 GB.
    refused("536,915,012 Hz", {.rate = 536915012, .samples = samples},
            "it declares a sample rate of 536915012 Hz");
    // One more than the 8 channels that the test of the bounds converts.
    refused("9 channels", {.rate = 48000, .channels = 9, .samples = samples},
            "it declares 9 channels");
    // Seven hours at 8 kHz: 403 MB, all but the first second of them a hole in the file.
    refused("7 hours",
            {.rate = 8000,
             .channels = 1,
             .dataSize = 7 * 3600 * 8000 * 2,
             .samples = fixtures::SineSamples(8000, 1, 1),
             .length = 44 + 7 * 3600 * 8000 * 2},
            "it declares more than 6 hours of audio");
    audio::FfmpegAudioConverter converter;
    const host::StreamFormat stock{.SampleRate = 44100, .Channels = 2, .BitrateKbps = 128};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const std::string source = scratch.In("hostile.wav");
        fixtures::WriteWav(source, c.wav);
        const std::string target = scratch.In("converted.mp3");
        // Run with and without a target loudness, because a matched conversion has to measure the
        // source as well and must refuse it just the same.
        for (const std::optional<double> lufs : {std::optional<double>(), std::optional(-16.0)}) {
            const host::AudioResult result =
                converter.Convert(Request(source, target, stock, lufs));
            EXPECT_FALSE(result.Ok);
            EXPECT_EQ(result.Reason, c.reason);
            // The folder is new for each case, so a target found here could only have been made by
            // one of these two conversions.
            EXPECT_FALSE(ScratchFolder::Exists(target)) << "the target was written";
        }
        std::string reason;
        EXPECT_FALSE(converter.Measure(source, reason, {}, nullptr).has_value());
        EXPECT_EQ(reason, c.reason);
    }
}

// No declared length means the check on the header has nothing to go by, so the limit must be kept
// by counting what is decoded. The wording tells the two apart: "it holds" here, "it declares"
// where the header gave the length away.
TEST(FfmpegAudioConverterTest, AFileThatDeclaresNoLengthIsStoppedWhenItPassesSixHours) {
    ScratchFolder scratch;
    const std::string source = scratch.In("endless.wav");
    fixtures::WriteEndlessWav(source);
    audio::FfmpegAudioConverter converter;
    std::string reason;
    EXPECT_FALSE(converter.Measure(source, reason, {}, nullptr).has_value());
    EXPECT_EQ(reason, "it holds more than 6 hours of audio");
}

// The counterpart of the refusals above: the values exactly on the limits must be accepted and
// come out in the stock's form.
TEST(FfmpegAudioConverterTest, TheFormsAtTheBoundsConvertToTheStockForm) {
    struct Case {
        const char* name;
        std::uint32_t rate;
        std::uint16_t channels;
    };
    constexpr Case kCases[] = {
        {"1,000 Hz", 1000, 2},
        {"768,000 Hz", 768000, 2},
        {"8 channels", 48000, 8},
    };
    constexpr double kLength = 2;
    audio::FfmpegAudioConverter converter;
    const host::StreamFormat stock{.SampleRate = 44100, .Channels = 2, .BitrateKbps = 128};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const std::string source = scratch.In("edge.wav");
        fixtures::WriteWav(source, {.rate = c.rate,
                                    .channels = c.channels,
                                    .samples = fixtures::SineSamples(c.rate, c.channels, kLength)});
        const std::string target = scratch.In("converted.mp3");
        const host::AudioResult result = converter.Convert(Request(source, target, stock, -16));
        ASSERT_TRUE(result.Ok) << result.Reason;
        const fixtures::Probed probed = fixtures::Probe(target);
        EXPECT_EQ(probed.sampleRate, stock.SampleRate);
        EXPECT_EQ(probed.channels, stock.Channels);
        // Two seconds make 88,200 samples at 44,100 Hz, whatever the source's rate was, give or
        // take one frame of 1,152.
        EXPECT_NEAR(fixtures::DecodedSamples(target), kLength * stock.SampleRate, 1152);
        // -16 must be reached within 0.5 even when the source was resampled from either end of the
        // range or mixed down from eight channels.
        EXPECT_NEAR(result.Reached.IntegratedLufs, -16, 0.5);
    }
}

// Guards the text form of a stored figure: if it lost digits that matter to the gain, a later
// conversion to the same stock would differ from the first.
TEST(FfmpegAudioConverterTest, AMatchedConversionGivesTheSameBytesWithTheFigureMeasuredOrKept) {
    ScratchFolder scratch;
    const std::string stock = LameMp3(scratch, "stock.mp3", 0.2);
    const std::string source = scratch.In("song.flac");
    MakeAudio(source, "anoisesrc=d=3:c=pink:r=48000:a=0.1:seed=11", "-ac 2 -c:a flac");
    audio::FfmpegAudioConverter converter;
    std::string reason;
    const std::optional<host::LoudnessFigure> measured =
        converter.Measure(stock, reason, {}, nullptr);
    ASSERT_TRUE(measured.has_value()) << reason;
    // The first matched change of a slot uses the figure it has just measured, every later one the
    // figure as the settings store keeps it.
    const std::optional<host::LoudnessFigure> kept =
        host::ParseFigureText(host::FigureText(*measured));
    ASSERT_TRUE(kept.has_value());

    const host::StreamFormat form{.SampleRate = 44100, .Channels = 2, .BitrateKbps = 128};
    const std::string first = scratch.In("first.mp3");
    const std::string second = scratch.In("second.mp3");
    ASSERT_TRUE(converter.Convert(Request(source, first, form, measured->IntegratedLufs)).Ok);
    ASSERT_TRUE(converter.Convert(Request(source, second, form, kept->IntegratedLufs)).Ok);
    const std::string firstBytes = fixtures::ReadAll(first);
    // Three seconds at 128 kbit/s are about 48,000 bytes. Without this check, two empty or nearly
    // empty files would also count as equal.
    ASSERT_GT(firstBytes.size(), 10000u);
    // Compared with == inside EXPECT_TRUE, so that a failure prints the short message and not both
    // files' binary contents.
    EXPECT_TRUE(fixtures::ReadAll(second) == firstBytes) << "the two conversions differ";
}

// The name has to be passed as a bare relative path, since a folder in front of it would hide the
// part that looks like a protocol.
TEST(FfmpegAudioConverterTest, ANameThatLooksLikeAProtocolIsTakenForTheFileItNames) {
    ScratchFolder scratch;
    // FFmpeg reads "concat:a|b" as the files a and b one after the other.
    MakeAudio(scratch.In("concat:song.flac"), Sine(0.3, 44100, 1), "-ac 2 -c:a flac");
    // The current folder belongs to the whole process, so the old one is kept and put back
    // straight after the conversion, before the result is checked.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(scratch.Path());
    audio::FfmpegAudioConverter converter;
    const host::AudioResult result =
        converter.Convert(Request("concat:song.flac", "converted.mp3",
                                  {.SampleRate = 44100, .Channels = 2, .BitrateKbps = 128}));
    std::filesystem::current_path(before);
    EXPECT_TRUE(result.Ok) << result.Reason;
}

TEST(FfmpegAudioConverterTest, OffersThePatternsOfTheFormatsItDecodes) {
    audio::FfmpegAudioConverter converter;
    EXPECT_TRUE(converter.Available());
    const std::string patterns = converter.ConvertiblePatterns();
    for (const char* pattern : {"*.flac", "*.ogg", "*.opus", "*.m4a", "*.wav", "*.aiff"}) {
        // Spaces are put round both the list and the pattern, so that only a whole entry matches,
        // the first and last included. Without them, a pattern would also be found at the start of
        // a longer one.
        EXPECT_NE((" " + patterns + " ").find(std::string(" ") + pattern + " "), std::string::npos)
            << pattern << " in " << patterns;
    }
    // MP3 is left out of the list although Convert does accept an MP3 source, as the row with
    // another rate in the first test shows.
    EXPECT_EQ(patterns.find("*.mp3"), std::string::npos);
}

}  // namespace
