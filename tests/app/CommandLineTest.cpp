/*
 * Runs the built command-line program as a child process and checks its exit status, its two
 * output streams and the files it leaves behind. A fixture lays out a small game folder, a folder
 * for settings and home, and a folder for chosen files, and its Run points the child's environment
 * at them. Tests prepare input with the fakes, run one or more commands, then compare text, bytes
 * or whole folder trees with a snapshot taken before. What one command leaves on disk is what the
 * next one finds, so the order of the runs within a test matters.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>

#include <sqlite3.h>
#include "core/Catalogue.h"
#include "core/DisplayText.h"
#include "core/Soundtrack.h"
#include "host/FileSystem.h"

#include "fakes/ChildProgram.h"
#include "fakes/ID3Builder.h"
#include "fakes/Mp3Frames.h"
#include "fakes/TempGameFolder.h"
#include "fakes/WinePrefixFolder.h"

namespace {

using fakes::ID3v1Tag;
using fakes::ID3v2Builder;
using fakes::TempGameFolder;

using Result = fakes::ProgramResult;

// The program's own folder of settings: a fresh configuration folder per test.
class CommandLineTest : public ::testing::Test {
protected:
    // Leaves slots 2 to 20 with a short tagged file whose size is not the stock one, so that
    // `list` shows them as replaced, and slot 1 as stock. No backup is made here; tests that need
    // one put it there themselves.
    void SetUp() override {
        // Slots count from 0 in core and from 1 on the command line, so index 0 here is the "1"
        // that the tests pass to `change` and `restore`.
        for (int slot = 0; slot < core::kSlotCount; ++slot) {
            TempGameFolder::Put(game.Music(core::StemOf(slot)),
                                std::string(1000, 'a') + ID3v1Tag("Song", "Band"));
        }
        // Slot 1 holds its stock file.
        TempGameFolder::Put(game.Music(core::StemOf(0)), "");
        // Stretching the empty file fills it with zero bytes up to the stock size. That is enough
        // for `list` to show state 1 and the catalogue's title, so no real music is needed.
        std::filesystem::resize_file(game.Music(core::StemOf(0)), core::StockSizeOf(0));
    }

    // SetUp does not create this folder, so a test can take its existence after a run as the sign
    // that the program wrote settings.
    std::string ConfigHome() const { return config.Path() + "/config"; }
    // The user's home, where the Wine prefixes are looked for: empty unless a test makes one.
    std::string Home() const { return config.Path() + "/home"; }
    // The path has to match the one that the program builds from XDG_CONFIG_HOME, because tests
    // read the store's file mode here and also plant unusable files in its place.
    std::string Database() const { return ConfigHome() + "/grvx3-soundtrack-editor/settings.db"; }

    // Runs the program with `args`, after `prefix` (a program that runs it, such as setpriv),
    // in `workingFolder` when one is given.
    Result Run(const std::vector<std::string>& args, std::vector<std::string> prefix = {},
               const std::string& workingFolder = {}) {
        // The program's path goes between the prefix and the arguments: the prefix {"taskset",
        // "-c", "0"} with the arguments {"list"} runs `taskset -c 0 PROGRAM list`. With no prefix
        // the program itself comes first.
        prefix.push_back(GRVX3_CLI_PATH);
        prefix.insert(prefix.end(), args.begin(), args.end());
        // Both the configuration folder and the home lie inside the test's own folder, so a run
        // neither reads nor changes the settings or Wine prefixes of the person who runs the
        // tests.
        std::vector<std::pair<std::string, std::string>> environment = {
            {"XDG_CONFIG_HOME", ConfigHome()}, {"HOME", Home()}, {"WINEPREFIX", ""}};
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        // Run comes back with the child's exit status and output, so a test can look at the files
        // right after the call.
        return fakes::ChildProgram(prefix, config.Path(), environment, workingFolder).Wait();
    }

    // Set on top of the test's own environment in every later Run.
    std::vector<std::pair<std::string, std::string>> extraEnvironment;

    // Works on its own copy of the arguments and adds the option at the end: {"restore", "1"}
    // becomes `restore 1 --game-folder PATH`. Tests of the stored folder or of the Wine search
    // call Run without it, since the option would bypass what they check.
    std::vector<std::string> WithGame(std::vector<std::string> args) const {
        args.push_back("--game-folder");
        args.push_back(game.Path());
        return args;
    }

    // Settings and chosen files are kept out of the game folder, so a snapshot of the game's tree
    // changes only by what a command does to the game.
    TempGameFolder game;
    TempGameFolder config;
    TempGameFolder picks;
};

TEST_F(CommandLineTest, CatalogueListsTheTwentySlotsAsJson) {
    const Result result = Run({"catalogue", "--json"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // An array of one object a line: "[", the 20 slots, "]".
    ASSERT_TRUE(result.out.starts_with("[\n") && result.out.ends_with("\n]\n")) << result.out;
    std::vector<std::string> entries;
    // Cuts 2 characters at the front, "[\n", and 3 at the end, "\n]\n", hence the 5. What is left
    // has no newline at its end, and getline yields one line for each slot.
    std::istringstream lines(result.out.substr(2, result.out.size() - 5));
    for (std::string line; std::getline(lines, line);) {
        entries.push_back(line);
    }
    // This has to stop the test, not just fail it: the loop below indexes `entries` up to the last
    // slot, and a shorter list would be read past its end.
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(core::kSlotCount)) << result.out;
    // The five groups are slot, stem, title, size and the comma. regex_match needs the whole line
    // to fit, so the single blank in front and the order of the keys are checked too.
    const std::regex entry(R"re( \{"slot": ([0-9]+), "stem": "([^"]*)", )re"
                           R"re("title": "([^"]*)", "size": ([0-9]+)\}(,?))re");
    for (int slot = 0; slot < core::kSlotCount; ++slot) {
        const std::string& line = entries[static_cast<std::size_t>(slot)];
        SCOPED_TRACE(line);
        std::smatch field;
        ASSERT_TRUE(std::regex_match(line, field, entry));
        EXPECT_EQ(field[1].str(), std::to_string(slot + 1));
        EXPECT_EQ(field[2].str(), core::StemOf(slot));
        EXPECT_EQ(field[3].str(), core::TitleOf(slot));
        EXPECT_EQ(std::stoull(field[4].str()), core::StockSizeOf(slot));
        // JSON allows no comma after the last element: for index 18 the test 19 < 20 holds and a
        // comma is expected, for index 19 the test 20 < 20 fails and none is.
        EXPECT_EQ(field[5].str(), slot + 1 < core::kSlotCount ? "," : "");
    }
    // One slot in full, its title's "&" kept as it is.
    EXPECT_EQ(entries[18],
              R"( {"slot": 19, "stem": "basin", "title": "Anvil & Moth - Basin Crossing", )"
              R"("size": 4216573},)");
}

TEST_F(CommandLineTest, TagsShowsBothRecordsByteForByte) {
    const std::string file = picks.MusicDir() + "/tagged.mp3";
    // The ID3v2 tag stands at the front, the ID3v1 tag takes the last 128 bytes, and the filler
    // keeps them apart. The quote in the title makes the JSON output escape it, and genre number
    // 17 has to come out as its name, Rock.
    TempGameFolder::Put(file, ID3v2Builder().Version(3).Frame("TIT2", "T\"2").Build() +
                                  std::string(100, 'a') +
                                  ID3v1Tag("Caf\xE9", "Band", "", "", "", 17));
    const Result result = Run({"tags", file, "--json"});
    EXPECT_EQ(result.status, 0) << result.err;
    // The six characters that JSON writes for one zero byte. The double backslash keeps the
    // compiler from reading an escape of its own.
    const std::string nul = "\\u0000";
    // An unset text field is 30 zero bytes and an unset year is 4, and the output shows each of
    // those bytes.
    std::string nuls30;
    std::string nuls4;
    for (int i = 0; i < 30; ++i) {
        nuls30 += nul;
    }
    for (int i = 0; i < 4; ++i) {
        nuls4 += nul;
    }
    // `width` is the number of zeros to add, not the final width. "Caf\xE9" takes 4 bytes in the
    // record and so needs 26 to fill 30, although its accented letter becomes two bytes in the
    // UTF-8 output.
    auto padded = [&](const std::string& text, std::size_t width) {
        std::string out = text;
        for (std::size_t i = 0; i < width; ++i) {
            out += nul;
        }
        return out;
    };
    const std::string v1 = "{\"found\": true, \"marker\": \"TAG\", \"title\": \"" +
                           padded("Caf\xC3\xA9", 26) + "\", \"artist\": \"" + padded("Band", 26) +
                           "\", \"album\": \"" + nuls30 + "\", \"year\": \"" + nuls4 +
                           "\", \"comment\": \"" + nuls30 + "\", \"genre\": \"Rock\"}";
    // The second record is padded differently: a title that was found is filled with blanks, 3
    // characters and 27 blanks making 30, while fields without a frame stay zeros, as does the
    // marker.
    const std::string v2 = "{\"found\": true, \"marker\": \"" + nul + nul + nul +
                           "\", \"title\": \"T\\\"2" + std::string(27, ' ') + "\", \"artist\": \"" +
                           nuls30 + "\", \"album\": \"" + nuls30 + "\", \"year\": \"" + nuls4 +
                           "\", \"comment\": \"" + nuls30 + "\", \"genre\": \"\"}";
    EXPECT_EQ(result.out, "{\"v1\": " + v1 + ",\n \"v2\": " + v2 + "}\n");

    // A file that cannot be read is a failure with status 1, not a usage error with status 2. Just
    // the presence of a message is checked, not its wording.
    const Result missing = Run({"tags", picks.MusicDir() + "/none.mp3"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err, "");
}

// A UTF-16 tag names the row, and `tags` shows the very record that the name is made from.
TEST_F(CommandLineTest, TagsAndListShowTheDecodedTextOfAUtf16Tag) {
    // FF FE is the byte-order mark of little-endian UTF-16. ID3v2's text encoding 1, used for the
    // frames below, expects such a mark in front of the text.
    const auto marked = [](const std::u16string& text) {
        return "\xFF\xFE" + fakes::Utf16Bytes(text, false);
    };
    const std::string music = game.Music(core::StemOf(3));
    // The ID3v1 tag spells the same names without accents, so an accented name in the output can
    // only have come from the ID3v2 frames.
    TempGameFolder::Put(music, ID3v2Builder()
                                       .EncodedFrame("TIT2", 1, marked(u"Caf\u00E9 \u03A9"))
                                       .EncodedFrame("TPE1", 1, marked(u"Ren\u00E9e"))
                                       .Build() +
                                   std::string(1000, 'a') + ID3v1Tag("Cafe", "Renee"));
    const Result tags = Run({"tags", music});
    EXPECT_EQ(tags.status, 0) << tags.err;
    EXPECT_NE(tags.out.find("ID3v2: found\n"), std::string::npos) << tags.out;
    // The padding counts characters, not bytes: the title has 6 characters in 8 bytes of UTF-8,
    // and 24 blanks bring it to 30 characters.
    EXPECT_NE(tags.out.find("  title:    \"Caf\xC3\xA9 \xCE\xA9" + std::string(24, ' ') + "\"\n"),
              std::string::npos)
        << tags.out;
    // The literal is split before the "e" because a hex escape takes every hex digit that follows,
    // and "\xA9e" would be read as one escape. The 5 characters of the name and 25 blanks again
    // make 30.
    EXPECT_NE(tags.out.find("  artist:   \"Ren\xC3\xA9"
                            "e" +
                            std::string(25, ' ') + "\"\n"),
              std::string::npos)
        << tags.out;
    const Result list = Run(WithGame({"list"}));
    EXPECT_NE(list.out.find("04  2  Ren\xC3\xA9"
                            "e - Caf\xC3\xA9 \xCE\xA9\n"),
              std::string::npos)
        << list.out;
}

TEST_F(CommandLineTest, ListNamesTheRowsAndReportsMissingFiles) {
    std::filesystem::remove(game.Music(core::StemOf(2)));
    TempGameFolder::Put(game.Music(core::StemOf(3)),
                        std::string(1000, 'a') + ID3v1Tag("Song", "Caf\xE9"));
    const Result json = Run(WithGame({"list", "--json"}));
    // A missing file makes the status 1, but the rows are still printed in full, so a script can
    // read the list and also learn that something is wrong.
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(json.err, "Your soundtrack is missing some files.  You may run into problems.\n");
    EXPECT_NE(json.out.find("{\"slot\": 1, \"stem\": \"" + core::StemOf(0) + "\", \"caption\": \"" +
                            core::TitleOf(0) + "\", \"state\": \"1\", \"color\": 0}"),
              std::string::npos)
        << json.out;
    // A slot without its file keeps its row, with an empty caption and a colour of its own,
    // instead of dropping out of the list.
    EXPECT_NE(json.out.find("{\"slot\": 3, \"stem\": \"" + core::StemOf(2) +
                            "\", \"caption\": \"\", \"state\": \"2\", \"color\": 255}"),
              std::string::npos)
        << json.out;
    // JSON keeps the byte; the table decodes it for the terminal.
    EXPECT_NE(json.out.find("\"caption\": \"Caf\xC3\xA9 - Song\""), std::string::npos);
    const Result table = Run(WithGame({"list"}));
    // A header line over the rows, each column's name above its first character.
    EXPECT_TRUE(table.out.starts_with("#   st name\n01  1  " + core::TitleOf(0) + "\n"))
        << table.out;
    // 20 rows and the header give 21 newlines. The slot whose file was removed is among them.
    EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), core::kSlotCount + 1);
    EXPECT_NE(table.out.find("04  2  Caf\xC3\xA9 - Song\n"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("01  1  " + core::TitleOf(0) + "\n"), std::string::npos);

    // The music files are all still usable here, but the folder no longer counts as the game once
    // this file is gone, so `list` stops with a message and no rows are needed.
    std::filesystem::remove(game.Path() + "/vantor3.exe");
    const Result noGame = Run(WithGame({"list"}));
    EXPECT_EQ(noGame.status, 1);
    EXPECT_EQ(noGame.err, "Gravix 3 was not found in this path.\n");
}

TEST_F(CommandLineTest, ListWithAGameFolderLeavesTheSettingsStoreAlone) {
    // A folder given with the option is used for that run and not remembered. Even an empty
    // configuration folder left behind would fail the check below.
    EXPECT_EQ(Run(WithGame({"list"})).status, 0);
    EXPECT_FALSE(std::filesystem::exists(ConfigHome()));
}

TEST_F(CommandLineTest, ChangeAndRestoreASlot) {
    const std::string stem = core::StemOf(0);
    // Read before the change, as the later checks compare both the backup and the restored file
    // with these bytes.
    const std::string stock = TempGameFolder::Read(game.Music(stem));
    const std::string file = picks.MusicDir() + "/my song.mp3";
    TempGameFolder::Put(file, fakes::Mp3Audio('m', 2016));

    const Result change = Run(WithGame({"change", "1", file}));
    EXPECT_EQ(change.status, 0) << change.err;
    EXPECT_EQ(change.out, "my song\n");
    EXPECT_EQ(TempGameFolder::Read(game.Backup(stem)), stock);
    // The chosen file has no tag, so the program adds a 128-byte one made from the file's name:
    // 2016 + 128 = 2144 bytes. That tag is where `list` then finds "my song".
    EXPECT_EQ(TempGameFolder::Read(game.Music(stem)).size(), 2016u + 128u);
    EXPECT_NE(Run(WithGame({"list"})).out.find("01  2  my song\n"), std::string::npos);

    const Result restore = Run(WithGame({"restore", "1"}));
    EXPECT_EQ(restore.status, 0) << restore.err;
    EXPECT_EQ(restore.out, core::TitleOf(0) + "\n");
    EXPECT_EQ(TempGameFolder::Read(game.Music(stem)), stock);
    // A restore uses the backup up. This is why the second restore below has nothing to work from
    // and fails with status 1.
    EXPECT_FALSE(std::filesystem::exists(game.Backup(stem)));

    const Result again = Run(WithGame({"restore", "1"}));
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "Original file not found.\n");
}

// A second of a 440 Hz tone, 16-bit mono PCM at 22,050 Hz, as a WAV file.
std::string ToneWav() {
    // One second at this rate is 22,050 samples of 2 bytes, 44,100 bytes of sound. The rate
    // differs from 44.1 kHz so that the conversion has something to report.
    constexpr int kRate = 22050;
    std::string samples;
    for (int i = 0; i < kRate; ++i) {
        // The peak of 8000 stays well inside the 16-bit range of 32,767, so the cast cannot
        // overflow.
        const auto value =
            static_cast<std::int16_t>(8000 * std::sin(2 * 3.14159265358979 * 440 * i / kRate));
        // WAV stores samples low byte first. Shifting and masking gives that order on any machine,
        // whatever its own byte order.
        samples += static_cast<char>(value & 0xFF);
        samples += static_cast<char>((value >> 8) & 0xFF);
    }
    // The 16 bytes of the format chunk: PCM, one channel, the rate, 44,100 bytes a second, 2 bytes
    // for each sample and 16 bits. The chunk's length written below has to stay equal to their
    // sum.
    const std::string format = fakes::LittleEndianBytes(1, 2) + fakes::LittleEndianBytes(1, 2) +
                               fakes::LittleEndianBytes(kRate, 4) +
                               fakes::LittleEndianBytes(kRate * 2, 4) +
                               fakes::LittleEndianBytes(2, 2) + fakes::LittleEndianBytes(16, 2);
    const std::string body =
        "WAVEfmt " + fakes::LittleEndianBytes(16, 4) + format + "data" +
        fakes::LittleEndianBytes(static_cast<std::uint32_t>(samples.size()), 4) + samples;
    // The RIFF length leaves out the 8 bytes of "RIFF" and itself. Here it is 36 bytes of headers
    // and 44,100 of samples, 44,136 in all.
    return "RIFF" + fakes::LittleEndianBytes(static_cast<std::uint32_t>(body.size()), 4) + body;
}

TEST_F(CommandLineTest, AConversionSaysWhatItDidInOneLineAfterTheName) {
    const std::string file = picks.MusicDir() + "/tone.wav";
    TempGameFolder::Put(file, ToneWav());
    const Result change = Run(WithGame({"change", "1", file, "--loudness", "off"}));
    EXPECT_EQ(change.status, 0) << change.err;
    // The whole output is compared, so a further line would fail the test as well as a wrong one.
    // The name comes from the file's name, since the WAV carries no tag.
    EXPECT_EQ(change.out,
              "tone\nconverted from WAV (22.05 kHz mono) to MP3 44.1 kHz stereo 128 kbit/s\n");
}

TEST_F(CommandLineTest, AnMp3CutInsideAFrameGoesInAsItIsAndSaysHowMuchDecodes) {
    const std::string file = picks.MusicDir() + "/cut.mp3";
    // 40 whole frames of 1,152 samples at 44.1 kHz, 1.04 s, then 100 bytes of the next one.
    const std::string bytes = fakes::Mp3Audio('c', 417 * 40 + 100, fakes::kStereo128Frames);
    // The length is 417 * 40 + 100 = 16,780 bytes, so the data ends 100 bytes into the 41st frame.
    TempGameFolder::Put(file, bytes);
    const Result change = Run(WithGame({"change", "2", file, "--loudness", "off"}));
    EXPECT_EQ(change.status, 0) << change.err;
    EXPECT_EQ(change.out, "cut\nit ends inside a frame; 0:01.0 of it decodes\n");
    // The 100 bytes of the broken frame are kept, not trimmed: the slot holds the chosen bytes
    // unchanged, followed by the tag that names the untagged file.
    EXPECT_EQ(TempGameFolder::Read(game.Music(core::StemOf(1))), bytes + core::StampedTag("cut"));
}

// The steps share one settings store and run in this order, so each read answers with what the
// step before it wrote. The first read runs with nothing stored and shows the default.
TEST_F(CommandLineTest, TheLoudnessSettingIsOffUntilStoredAndKeepsTheLastChoice) {
    const struct {
        std::vector<std::string> args;
        std::string out;
    } steps[] = {
        {{"settings", "loudness"}, "off\n"}, {{"settings", "loudness", "on"}, "on\n"},
        {{"settings", "loudness"}, "on\n"},  {{"settings", "loudness", "off"}, "off\n"},
        {{"settings", "loudness"}, "off\n"}, {{"settings", "loudness", "on"}, "on\n"},
    };
    for (const auto& step : steps) {
        // Three arguments mean a step that writes a value, two a step that reads it back.
        SCOPED_TRACE(step.args.size() == 3 ? step.args[2] : "read");
        const Result result = Run(step.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, step.out);
        EXPECT_EQ(result.err, "");
    }
    // The choice is the tool's own: no game folder is stored beside it.
    EXPECT_EQ(Run({"game-folder"}).status, 1);
}

TEST_F(CommandLineTest, ChangeLoudnessOffPutsTheMp3InByteForByteWhateverIsStored) {
    // Stored as "on" first, so that the option on the command line has something to overrule. With
    // the default "off" the test could pass even if the option were ignored.
    ASSERT_EQ(Run({"settings", "loudness", "on"}).status, 0);
    const std::string file = picks.MusicDir() + "/tagged.mp3";
    // The file brings its own ID3v1 tag, so the program has no reason to add one and the slot can
    // be compared with the chosen bytes exactly.
    const std::string bytes = fakes::Mp3Audio('t', 3024) + ID3v1Tag("Title", "Artist");
    TempGameFolder::Put(file, bytes);
    // The value may be joined to the option with "=" or follow as the next argument, and both
    // spellings have to do the same.
    const std::vector<std::vector<std::string>> options = {{"--loudness=off"},
                                                           {"--loudness", "off"}};
    for (const auto& option : options) {
        SCOPED_TRACE(option[0]);
        std::vector<std::string> args = {"change", "2", file};
        args.insert(args.end(), option.begin(), option.end());
        const Result change = Run(WithGame(args));
        EXPECT_EQ(change.status, 0) << change.err;
        EXPECT_EQ(change.out, "Artist - Title\n");
        EXPECT_EQ(change.err, "");
        EXPECT_EQ(TempGameFolder::Read(game.Music(core::StemOf(1))), bytes);
    }
}

// A WAV file of `seconds` of a 441 Hz sine, 44.1 kHz mono.
std::string WaveFile(double seconds) {
    // The cast drops a fraction of a sample: 0.5 seconds gives 22,050 samples and 44,100 bytes of
    // sound.
    const auto samples = static_cast<std::uint32_t>(44100 * seconds);
    // Writes the lowest `bytes` bytes of the value, low byte first: le(44100, 4) gives 44 AC 00 00
    // in hex.
    auto le = [](std::uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) {
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
        return out;
    };
    // The header has 44 bytes, and the RIFF length counts all but the first 8 of the file, hence
    // 36 plus the samples. For half a second that is 36 + 44,100 = 44,136.
    std::string wave = "RIFF" + le(36 + 2 * samples, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) +
                       le(1, 2) + le(44100, 4) + le(88200, 4) + le(2, 2) + le(16, 2) + "data" +
                       le(2 * samples, 4);
    for (std::uint32_t i = 0; i < samples; ++i) {
        const double phase = 2 * 3.141592653589793 * 441 * i / 44100;
        // The value goes through the signed type first because converting a negative double
        // straight to an unsigned type is undefined. From int16 to uint16 the bit pattern is kept,
        // so -1 is written as FF FF.
        wave +=
            le(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(phase))), 2);
    }
    return wave;
}

// The converter's module brings FFmpeg's libraries, which take longer to load than a small copy
// takes: a byte copy never opens them, a conversion does.
TEST_F(CommandLineTest, OnlyAudioWorkLoadsTheConverterModule) {
    const std::string mp3 = picks.MusicDir() + "/plain.mp3";
    TempGameFolder::Put(mp3, fakes::Mp3Audio('p', 3000));
    const std::string wave = picks.MusicDir() + "/tone.wav";
    TempGameFolder::Put(wave, WaveFile(0.5));
    const struct {
        const char* name;
        std::vector<std::string> args;
        bool loads;
    } cases[] = {
        {"a byte copy", {"change", "2", mp3, "--loudness", "off"}, false},
        {"a conversion", {"change", "3", wave, "--loudness", "off"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The slot number is part of the log's name, "ld-2" and "ld-3", so the second case does
        // not read the first one's log in the same folder.
        const std::string log = picks.Path() + "/ld-" + c.args[1];
        // LD_DEBUG=files makes glibc's dynamic loader log the files it loads, including those
        // opened while the program runs. Sending that to a file keeps it out of the standard
        // error. The assignment replaces the previous case's settings instead of adding to them.
        extraEnvironment = {{"LD_DEBUG", "files"}, {"LD_DEBUG_OUTPUT", log}};
        const Result change = Run(WithGame(c.args));
        ASSERT_EQ(change.status, 0) << change.err;
        // The loader writes its log to LD_DEBUG_OUTPUT with the process's id after it.
        std::string opened;
        for (const auto& entry : std::filesystem::directory_iterator(picks.Path())) {
            // The dot ends the slot number, so "ld-2." cannot match a log named "ld-20.123". If
            // the run started more than one process, the logs are joined.
            if (entry.path().filename().string().starts_with("ld-" + c.args[1] + ".")) {
                opened += TempGameFolder::Read(entry.path().string());
            }
        }
        // Proof that a log was written at all. Without it an empty log would let the byte copy
        // pass, because nothing found is what that case expects.
        ASSERT_NE(opened.find("libc.so"), std::string::npos) << "no loader log at " << log;
        // The module and the FFmpeg library are each checked in both directions: present after a
        // conversion, absent after a copy.
        EXPECT_EQ(opened.find("grvx3-audio.so") != std::string::npos, c.loads);
        EXPECT_EQ(opened.find("libavformat") != std::string::npos, c.loads);
    }
}

// The slots are measured at once, as many as there are processors; what is reported, and in which
// order, is what one processor measuring one file after another reports.
TEST_F(CommandLineTest, LoudnessReportsTheSameOnOneProcessorAsOnMany) {
    const std::string tone = TempGameFolder::Read(GRVX3_TEST_DATA "/tone.mp3");
    for (int slot = 0; slot < core::kSlotCount; ++slot) {
        // Each slot its own figures: the tone cut at another length, and a backup but in slot 3,
        // which holds a replacement without one, and slot 5, which holds no audio.
        const std::string stem = core::StemOf(slot);
        // Slot 1 gets 5/25 of the tone and slot 20 gets 24/25, while the backups shrink from the
        // whole tone to 6/25. Differing lengths make it show when a figure lands in another slot's
        // row.
        TempGameFolder::Put(game.Music(stem), tone.substr(0, tone.size() * (slot + 5) / 25));
        if (slot != 2) {
            TempGameFolder::Put(game.Backup(stem), tone.substr(0, tone.size() * (25 - slot) / 25));
        }
    }
    // Written after the loop so that it replaces slot 5's music and leaves its backup in place.
    TempGameFolder::Put(game.Music(core::StemOf(4)), "no audio");
    std::vector<Result> results;
    // The first run is held to processor 0 by taskset and gives the order of plain one-by-one
    // work; the second may use every processor and is compared with it.
    for (const std::vector<std::string>& prefix :
         std::vector<std::vector<std::string>>{{"taskset", "-c", "0"}, {}}) {
        std::filesystem::remove_all(ConfigHome());  // no figure kept from the run before
        results.push_back(Run(WithGame({"loudness", "--json"}), prefix));
    }
    // The faults planted in slots 3 and 5 make the status 1, so the comparison covers the error
    // messages and their order as well as the figures.
    EXPECT_EQ(results[0].status, 1);
    EXPECT_EQ(results[1].status, results[0].status);
    EXPECT_EQ(results[1].out, results[0].out);
    EXPECT_EQ(results[1].err, results[0].err);
    EXPECT_NE(results[0].err.find("the stock track of slot 3: "), std::string::npos);
    EXPECT_GT(results[0].err.find(game.Music(core::StemOf(4))),
              results[0].err.find("the stock track of slot 3"));
    // The faults in slots 3 and 5 do not end the run: the last slot is still measured and printed.
    EXPECT_NE(results[0].out.find("\"slot\": 20"), std::string::npos) << results[0].out;
}

TEST_F(CommandLineTest, AFileThatIsNoAudioIsRefusedAndNothingChanges) {
    const std::string file = picks.MusicDir() + "/notes.mp3";
    TempGameFolder::Put(file, "These are my notes, not a song.\n");
    // The snapshot holds the paths and contents of the whole game folder, so a stray temporary
    // file or backup would show as well as a changed slot.
    const auto before = fakes::ScratchFolder::Tree(game.Path());
    const Result change = Run(WithGame({"change", "1", file, "--loudness", "off"}));
    EXPECT_EQ(change.status, 1);
    EXPECT_EQ(change.out, "");
    EXPECT_TRUE(change.err.starts_with("Cannot use \"" + file + "\": ")) << change.err;
    auto after = fakes::ScratchFolder::Tree(game.Path());
    // Even a refused change may leave the music folder's lock file. It is not part of the promise
    // that nothing changes, so it is taken out before comparing.
    after.erase("data/music/" + std::string(host::kLockFileName));
    EXPECT_EQ(after, before);
}

TEST_F(CommandLineTest, FailuresReachStandardErrorWithExitStatusOne) {
    const Result noFile = Run(WithGame({"change", "2", picks.MusicDir() + "/none.mp3"}));
    EXPECT_EQ(noFile.status, 1);
    EXPECT_NE(noFile.err.find("none.mp3"), std::string::npos);

    const std::string file = picks.MusicDir() + "/a.mp3";
    TempGameFolder::Put(file, fakes::Mp3Audio('a', 324));
    // The music folder goes but the game's program file stays, so the folder is still accepted as
    // the game and the failure comes from the file work, with the system's own text for ENOENT.
    std::filesystem::remove_all(game.MusicDir());
    const Result noFolder = Run(WithGame({"change", "2", file}));
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_NE(noFolder.err.find(std::strerror(ENOENT)), std::string::npos) << noFolder.err;
    EXPECT_EQ(noFolder.out, "");
}

TEST_F(CommandLineTest, AChangeOfASlotWhoseMusicFileWasMissingReportsItAndExitsOne) {
    const std::string file = picks.MusicDir() + "/my song.mp3";
    TempGameFolder::Put(file, fakes::Mp3Audio('b', 504));
    std::filesystem::remove(game.Music(core::StemOf(2)));
    const Result change = Run(WithGame({"change", "3", file}));
    // The change itself succeeds, as the checks below show. The status is 1 because a message
    // about the missing file had to be given.
    EXPECT_EQ(change.status, 1);
    EXPECT_EQ(change.err, std::string(core::kMissingFilesMessage) + "\n");
    // The slot still gets its replacement, as the window gives it after the same message.
    EXPECT_EQ(change.out, "my song\n");
    // Compares the 504 bytes of the chosen file alone, as the program has added its tag after
    // them.
    EXPECT_EQ(TempGameFolder::Read(game.Music(core::StemOf(2))).substr(0, 504),
              fakes::Mp3Audio('b', 504));
}

TEST_F(CommandLineTest, UsageErrorsSayWhatWasWrongExitTwoAndHelpExitsZero) {
    // The rows name files that do not exist and give no game folder, so getting the usage reason
    // shows that arguments are checked before any file is looked for. "+1" and "001" are there
    // because an ordinary number conversion would accept both as slot 1.
    const struct {
        std::vector<std::string> args;
        const char* reason;  // the first line on standard error, before the usage
    } misuses[] = {
        {{}, "a command is needed"},
        {{"unknown"}, "unknown command unknown"},
        {{"change", "0", "x.mp3"}, "slot must be a number from 1 to 20, not '0'"},
        {{"change", "21", "x.mp3"}, "slot must be a number from 1 to 20, not '21'"},
        {{"change", "x", "x.mp3"}, "slot must be a number from 1 to 20, not 'x'"},
        {{"change", "abc", "x.mp3"}, "slot must be a number from 1 to 20, not 'abc'"},
        {{"change", "", "x.mp3"}, "slot must be a number from 1 to 20, not ''"},
        {{"change", "+1", "x.mp3"}, "slot must be a number from 1 to 20, not '+1'"},
        {{"change", "001", "x.mp3"}, "slot must be a number from 1 to 20, not '001'"},
        {{"change"}, "change needs SLOT and FILE"},
        {{"change", "1"}, "change needs SLOT and FILE"},
        {{"change", "1", "x.mp3", "y.mp3"}, "change takes SLOT and FILE only, not 'y.mp3'"},
        {{"restore"}, "restore needs SLOT"},
        {{"restore", "x"}, "slot must be a number from 1 to 20, not 'x'"},
        {{"restore", "1", "x"}, "restore takes SLOT only, not 'x'"},
        {{"list", "x"}, "list takes no arguments"},
        {{"list", "--bogus"}, "unknown option --bogus"},
        {{"list", "--game-folder"}, "--game-folder needs a folder"},
        {{"tags"}, "tags needs FILE"},
        {{"tags", "a.mp3", "b.mp3"}, "tags takes FILE only, not 'b.mp3'"},
        {{"tags", "a.mp3", "--game-folder", "x"}, "unknown option --game-folder"},
        {{"catalogue", "extra"}, "catalogue takes no arguments"},
        {{"game-folder", "a", "b"}, "game-folder takes DIR only, not 'b'"},
        {{"change", "1", "x.mp3", "--loudness"}, "--loudness needs on or off"},
        {{"change", "1", "x.mp3", "--loudness", "yes"}, "--loudness takes on or off, not 'yes'"},
        {{"change", "1", "x.mp3", "--loudness=ON"}, "--loudness takes on or off, not 'ON'"},
        {{"list", "--loudness", "on"}, "unknown option --loudness"},
        {{"settings"}, "settings needs a setting's name"},
        {{"settings", "volume", "on"}, "the one setting is loudness, not 'volume'"},
        {{"settings", "loudness", "1"}, "loudness is on or off, not '1'"},
        {{"settings", "loudness", "on", "x"}, "settings takes a setting's name only, not 'x'"},
        {{"loudness", "0"}, "slot must be a number from 1 to 20, not '0'"},
        {{"loudness", "1", "2"}, "loudness takes SLOT only, not '2'"},
    };
    for (const auto& misuse : misuses) {
        SCOPED_TRACE(misuse.reason);
        const Result result = Run(misuse.args);
        EXPECT_EQ(result.status, 2);
        // A misuse leaves the standard output empty, so a pipe that reads it never takes the usage
        // text for data.
        EXPECT_EQ(result.out, "");
        // One line of reason, then the usage of the command, or of the program without one.
        const bool ofProgram = misuse.args.empty() || misuse.args[0] == "unknown";
        // Once a known command was given, its own usage follows the reason; the blank after the
        // name keeps a longer name from matching. Without a known command the program's general
        // usage is shown.
        const std::string usage =
            "Usage: grvx3-soundtrack " +
            (ofProgram ? std::string("COMMAND [ARGS]\n") : misuse.args[0] + " ");
        EXPECT_TRUE(result.err.starts_with(std::string("grvx3-soundtrack: ") + misuse.reason +
                                           "\n" + usage))
            << result.err;
    }
    // Asking for help counts as success, goes to the standard output and wins over missing
    // arguments: `change --help` does not complain about SLOT and FILE.
    for (const char* command : {"catalogue", "tags", "list", "change", "restore", "game-folder"}) {
        const Result help = Run({command, "--help"});
        EXPECT_EQ(help.status, 0) << command;
        EXPECT_NE(help.out.find(std::string("Usage: grvx3-soundtrack ") + command),
                  std::string::npos);
    }
}

TEST_F(CommandLineTest, TheVersionIsTheBuildsAndTheUsageTellsHowToAskForIt) {
    for (const char* option : {"--version", "-V"}) {
        SCOPED_TRACE(option);
        const Result version = Run({option});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, std::string("grvx3-soundtrack ") + GRVX3_PROJECT_VERSION + "\n");
        EXPECT_EQ(version.err, "");
    }
    // The seven blanks are as wide as "Usage: ", which lines this second form up under the first.
    EXPECT_NE(Run({"--help"}).out.find("\n       grvx3-soundtrack --version\n"), std::string::npos);
}

TEST_F(CommandLineTest, TheUsageListsEveryCommandInOrderAsItsOwnHelpShowsIt) {
    const Result usage = Run({"--help"});
    ASSERT_EQ(usage.status, 0);
    // The search moves forward through the usage text with this position, which turns a check for
    // presence into a check of the order.
    std::size_t from = 0;
    for (const char* command : {"catalogue", "change", "game-folder", "list", "restore", "tags"}) {
        SCOPED_TRACE(command);
        const Result help = Run({command, "--help"});
        const std::string prefix = "Usage: grvx3-soundtrack ";
        ASSERT_TRUE(help.out.starts_with(prefix + command)) << help.out;
        // Skips the 7 characters of "Usage: " and stops at the end of the first line, which leaves
        // the command's synopsis as the general usage has to repeat it.
        const std::string synopsis = help.out.substr(7, help.out.find('\n') - 7);
        const std::size_t line = usage.out.find("\n  " + synopsis + "\n", from);
        ASSERT_NE(line, std::string::npos) << usage.out;
        // Goes on one character past the newline in front of the match, not past the match. The
        // newline that ends this line also begins the next pattern, and skipping it would miss a
        // command on the very next line.
        from = line + 1;
    }
}

TEST_F(CommandLineTest, TheGameFolderIsCheckedStoredAndUsed) {
    // Nothing is stored and the test's home holds no Wine prefix, so both commands have to fail,
    // and `list` points to the option that would help.
    const Result none = Run({"game-folder"});
    EXPECT_EQ(none.status, 1);
    const Result listNone = Run({"list"});
    EXPECT_EQ(listNone.status, 1);
    EXPECT_NE(listNone.err.find("--game-folder"), std::string::npos);

    const Result wrong = Run({"game-folder", picks.Path() + "/nowhere"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, "Gravix 3 was not found in this path.\n");
    // The refused folder must not have been stored: the check for the game comes before the write.
    EXPECT_EQ(Run({"game-folder"}).status, 1);

    const Result set = Run({"game-folder", game.Path()});
    EXPECT_EQ(set.status, 0) << set.err;
    struct stat info {};
    ASSERT_EQ(::stat(Database().c_str(), &info), 0);
    // The mask drops the file type and leaves the permissions: the owner alone may read and write
    // the settings store.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const Result get = Run({"game-folder"});
    EXPECT_EQ(get.status, 0);
    EXPECT_EQ(get.out, game.Path() + "\n");
    const Result list = Run({"list"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("01  1  " + core::TitleOf(0)), std::string::npos);
}

TEST_F(CommandLineTest, WithNothingStoredTheGameIsFoundInAWinePrefix) {
    // A Steam game's prefix, whose installer wrote the game's entry in the 32-bit view.
    const std::string prefix = Home() + "/.local/share/Steam/steamapps/compatdata/4100/pfx";
    // The registry entry ends in a backslash, yet the folder reported below has no slash at its
    // end. Drive C: of a prefix is its drive_c folder.
    fakes::WinePrefixFolder::Make(
        prefix, fakes::WinePrefixFolder::GameEntry("C:\\Program Files (x86)\\Gravix 3\\"));
    const std::string found = prefix + "/drive_c/Program Files (x86)/Gravix 3";
    std::filesystem::create_directories(found);
    std::filesystem::copy(game.Path(), found, std::filesystem::copy_options::recursive);
    // Taken before the first run, to show at the end that the search reads the prefix's registry
    // and does not write to it.
    const std::string registry = TempGameFolder::Read(prefix + "/system.reg");

    const Result get = Run({"game-folder"});
    EXPECT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(get.out, found + "\n");
    const Result list = Run({"list"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("01  1  " + core::TitleOf(0)), std::string::npos);
    const std::string song = picks.Path() + "/song.mp3";
    TempGameFolder::Put(song, fakes::Mp3Audio('b', 504) + ID3v1Tag("New", "Band"));
    // No folder is given here or in the restore, so each command has to find the game again by
    // searching. The slot checked next lies in the prefix, not in the fixture's own game folder.
    const Result change = Run({"change", "1", song});
    EXPECT_EQ(change.status, 0) << change.err;
    // Comparing inside EXPECT_TRUE keeps a failure from printing both files' bytes. The song has a
    // tag, so it goes in without any addition.
    EXPECT_TRUE(TempGameFolder::Read(found + "/data/music/" + core::StemOf(0) + ".mus") ==
                TempGameFolder::Read(song));
    const Result restore = Run({"restore", "1"});
    EXPECT_EQ(restore.status, 0) << restore.err;
    EXPECT_EQ(std::filesystem::file_size(found + "/data/music/" + core::StemOf(0) + ".mus"),
              core::StockSizeOf(0));
    // Nothing was stored in the tool's settings, and the prefix's registry is as it was.
    EXPECT_FALSE(TempGameFolder::Exists(Database()));
    EXPECT_EQ(TempGameFolder::Read(prefix + "/system.reg"), registry);
}

TEST_F(CommandLineTest, AStoredFolderThatLostTheGameGivesWayToTheOneInAWinePrefix) {
    const std::string moved = picks.Path() + "/old install";
    // The install is a copy, so it can be stored while it is valid and then deleted, which leaves
    // a stored path that leads nowhere.
    std::filesystem::copy(game.Path(), moved, std::filesystem::copy_options::recursive);
    ASSERT_EQ(Run({"game-folder", moved}).status, 0);
    std::filesystem::remove_all(moved);

    // Without an install anywhere else, the command says that nothing holds the game.
    const Result none = Run({"game-folder"});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no game folder is stored or found in a Wine prefix"),
              std::string::npos)
        << none.err;

    const std::string prefix = Home() + "/.wine";
    fakes::WinePrefixFolder::Make(prefix,
                                  fakes::WinePrefixFolder::GameEntry("C:\\Games\\Gravix 3"));
    const std::string found = prefix + "/drive_c/Games/Gravix 3";
    std::filesystem::create_directories(found);
    std::filesystem::copy(game.Path(), found, std::filesystem::copy_options::recursive);
    const Result get = Run({"game-folder"});
    EXPECT_EQ(get.status, 0) << get.err;
    // The stale path was never cleared by the test, so this answer shows that a stored folder is
    // checked for the game before it is used.
    EXPECT_EQ(get.out, found + "\n");
    const Result list = Run({"list"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("01  1  " + core::TitleOf(0)), std::string::npos);
}

// Finding the game reads each prefix's registry once, although the settings store asks for a
// value's size before its data: the first prefix's entry names a folder without the game, so
// both prefixes are searched. The opens are seen by tracing the program's calls.
TEST_F(CommandLineTest, FindingTheGameOpensEachPrefixsRegistryOnce) {
    // No folder is made for this entry, so the search has to give this prefix up and go on to the
    // next one.
    const std::string stale = Home() + "/.wine";
    fakes::WinePrefixFolder::Make(stale, fakes::WinePrefixFolder::GameEntry("C:\\Gone"));
    const std::string steam = Home() + "/.local/share/Steam/steamapps/compatdata/4100/pfx";
    fakes::WinePrefixFolder::Make(steam, fakes::WinePrefixFolder::GameEntry("C:\\Gravix 3"));
    const std::string found = steam + "/drive_c/Gravix 3";
    std::filesystem::create_directories(found);
    std::filesystem::copy(game.Path(), found, std::filesystem::copy_options::recursive);

    const std::string trace = config.Path() + "/trace";
    // The leak checker of a sanitizer build stops a program run under ptrace.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    // Options inherited from the build are kept and the leak switch is added behind a colon, the
    // separator of that variable.
    extraEnvironment.push_back(
        {"ASAN_OPTIONS", std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0"});
    // strace follows child processes and threads with -f, records just the calls that open files,
    // and writes to its own file so that the program's output stays as it is.
    const Result get =
        Run({"game-folder"}, {"strace", "-f", "-qq", "-e", "trace=openat,open", "-o", trace});
    // An empty or absent trace says nothing about the program, so the test is skipped; counting in
    // it would give 0 and a misleading failure.
    if (!TempGameFolder::Exists(trace) || TempGameFolder::Read(trace).empty()) {
        GTEST_SKIP() << "strace cannot trace the program here (ptrace refused, or strace "
                        "missing): "
                     << get.err;
    }
    EXPECT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(get.out, found + "\n");
    const std::string calls = TempGameFolder::Read(trace);
    for (const std::string& prefix : {stale, steam}) {
        SCOPED_TRACE(prefix);
        // strace prints a path in quotes, and including them makes the whole path match, not a
        // longer path that contains it.
        const std::string opened = "\"" + prefix + "/system.reg\"";
        std::size_t count = 0;
        for (std::size_t at = calls.find(opened); at != std::string::npos;
             at = calls.find(opened, at + 1)) {
            ++count;
        }
        // Exactly one: 0 would mean that the prefix was not searched, 2 that its registry was read
        // again for the value's data.
        EXPECT_EQ(count, 1u) << calls;
    }
}

TEST_F(CommandLineTest, ARelativeGameFolderIsStoredAsItsAbsolutePath) {
    const std::filesystem::path path(game.Path());
    // Runs in the game folder's parent and gives just the last part of its path, which has a
    // meaning in that working folder alone.
    const Result set =
        Run({"game-folder", path.filename().string()}, {}, path.parent_path().string());
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.out, game.Path() + "\n");
    // From any other folder the stored folder is the same game.
    const Result get = Run({"game-folder"}, {}, picks.Path());
    EXPECT_EQ(get.out, game.Path() + "\n");
    EXPECT_EQ(Run({"list"}, {}, picks.Path()).status, 0);
}

// On Linux a "\" is part of a name: the game folder "game\one" is one folder and the chosen file
// "my\song.mp3" names itself "my\song". Beside them lie the game folder "game/one" and the file
// "in/my/song.mp3" that the same texts would spell were "\" a separator; they stay as they are.
TEST_F(CommandLineTest, ABackslashIsPartOfAFolderOrFileName) {
    struct PathCase {
        const char* name;
        bool absolute;  // both paths given from the root, else relative to the working folder
        bool stored;    // the game folder kept in the settings store, else given with each command
    };
    const PathCase cases[] = {
        {.name = "relative paths", .absolute = false, .stored = false},
        {.name = "absolute paths", .absolute = true, .stored = false},
        {.name = "a stored game folder", .absolute = false, .stored = true},
    };
    const std::string stem = core::StemOf(0);
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new root for each case, so the slot changed and the lock file made by one case are not
        // there for the next.
        fakes::ScratchFolder root;
        for (const char* gameFolder : {R"(game\one)", "game/one"}) {
            std::filesystem::create_directories(root.In(gameFolder) + "/data/music");
            TempGameFolder::Put(root.In(gameFolder) + "/vantor3.exe", "");
            for (int slot = 0; slot < core::kSlotCount; ++slot) {
                const std::string slotStem = core::StemOf(slot);
                TempGameFolder::Put(root.In(gameFolder) + "/data/music/" + slotStem + ".mus",
                                    TempGameFolder::Read(game.Music(slotStem)));
            }
        }
        std::filesystem::create_directories(root.In("in/my"));
        // The two songs differ in content and length, so if the program took the wrong one, the
        // music file in the compared tree would differ.
        TempGameFolder::Put(root.In(R"(in/my\song.mp3)"), fakes::Mp3Audio('h', 1512));
        TempGameFolder::Put(root.In("in/my/song.mp3"), fakes::Mp3Audio('d', 1692));

        const std::string gameFolder = c.absolute ? root.In(R"(game\one)") : R"(game\one)";
        const std::string chosen = c.absolute ? root.In(R"(in/my\song.mp3)") : R"(in/my\song.mp3)";
        // When the folder is stored, the option is left out so that the command has to read the
        // settings store. All runs start in the root, which gives the relative paths their
        // meaning.
        auto run = [&](std::vector<std::string> args) {
            if (!c.stored) {
                args.push_back("--game-folder=" + gameFolder);
            }
            return Run(args, {}, root.Path());
        };
        if (c.stored) {
            const Result set = Run({"game-folder", gameFolder}, {}, root.Path());
            ASSERT_EQ(set.status, 0) << set.err;
            EXPECT_EQ(set.out, root.In(R"(game\one)") + "\n");
        }
        // Taken after the folder is stored. The settings lie outside this root, so the store does
        // not appear in the tree.
        const auto before = fakes::ScratchFolder::Tree(root.Path());

        const Result change = run({"change", "1", chosen});
        EXPECT_EQ(change.status, 0) << change.err;
        EXPECT_EQ(change.out, "my\\song\n");
        const std::string music = std::string(R"(game\one/data/music/)") + stem + ".mus";
        // The expected tree is the old one with the new music file, its backup and the lock file.
        // Comparing whole trees also proves that the look-alike folder "game/one" was not touched.
        auto changed = before;
        changed[music] = fakes::Mp3Audio('h', 1512) + core::StampedTag(R"(my\song)");
        changed[std::string(R"(game\one/data/music/)") + stem + ".orig.mus"] = before.at(music);
        // The music folder's lock file is made by the first operation and stays.
        const std::string lock = std::string(R"(game\one/data/music/)") + host::kLockFileName;
        changed[lock] = "";
        EXPECT_TRUE(fakes::ScratchFolder::Tree(root.Path()) == changed);
        const Result list = run({"list"});
        EXPECT_NE(list.out.find("01  2  my\\song\n"), std::string::npos) << list.out;

        const Result restore = run({"restore", "1"});
        EXPECT_EQ(restore.status, 0) << restore.err;
        auto restored = before;
        // After the restore the lock file is the one difference left: the music has its old bytes
        // and the backup is gone.
        restored[lock] = "";
        EXPECT_TRUE(fakes::ScratchFolder::Tree(root.Path()) == restored);
    }
}

// A settings file that is not a sound store of this tool is named as what it is, for a read and
// for a write, and its bytes stay as they were.
TEST_F(CommandLineTest, AStoreThatCannotBeUsedIsReportedAsWhatItIs) {
    // The first case is a sound database with a foreign table. The second has SQLite's 16-byte
    // header, its closing zero kept by the explicit length, and then 4080 filler bytes, 4096 in
    // all, so it looks like a database until it is read.
    const struct {
        const char* name;
        std::string sql;      // run on a new database at the store's path
        std::string content;  // else the file's bytes
        const char* told;
    } cases[] = {
        {.name = "another program's database",
         .sql = "CREATE TABLE songs (title TEXT)",
         .content = "",
         .told = "is not this tool's settings store"},
        {.name = "a damaged database",
         .sql = "",
         .content = std::string("SQLite format 3\0", 16) + std::string(4080, '\xAB'),
         .told = "is damaged"},
    };
    // The program has not run yet in this test, and neither SQLite nor Put can be relied on to
    // make the folder.
    std::filesystem::create_directories(std::filesystem::path(Database()).parent_path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // sqlite3_open would open the file of an earlier case and not start a new one. On the
        // first pass there is nothing to remove, which is no error.
        std::filesystem::remove(Database());
        if (!c.sql.empty()) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(Database().c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, c.sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        } else {
            TempGameFolder::Put(Database(), c.content);
        }
        const std::string before = TempGameFolder::Read(Database());
        // Two commands that read the store and one that writes it. The writing one is given a
        // valid game folder, so the store is its one reason to fail.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"game-folder"}, {"list"}, {"game-folder", game.Path()}}) {
            SCOPED_TRACE(args.size() == 2 ? "store" : args[0]);
            const Result result = Run(args);
            EXPECT_EQ(result.status, 1);
            EXPECT_NE(result.err.find(c.told), std::string::npos) << result.err;
            EXPECT_NE(result.err.find(Database()), std::string::npos) << result.err;
            // A store that cannot be read must not pass for an empty one, which would tell the
            // user to set a folder that may already be stored.
            EXPECT_EQ(result.err.find("no game folder is stored"), std::string::npos);
        }
        // Checked after all three commands, so neither the reads nor the attempt to store a folder
        // has repaired, replaced or extended the file.
        EXPECT_TRUE(TempGameFolder::Read(Database()) == before);
    }
}

// Root may write any file whatever its mode; a user who may not write the game folder meets the
// refusal that a file mode gives. Each command fails through the error frame with the system's
// reason and changes nothing; once the folder is that user's, the same commands go through.
TEST_F(CommandLineTest, AUserWhoCannotWriteTheGameFolderIsToldWhyAndNothingChanges) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can run the program as another user";
    }
    // Dropping the supplementary groups matters as much as the user and group ids, since a group
    // inherited from root could still grant access.
    const std::vector<std::string> asNobody = {"setpriv", "--reuid=65534", "--regid=65534",
                                               "--clear-groups"};
    // The user passes through the test's folders to the game folder and the chosen file.
    for (const std::string& folder : {game.Path(), picks.Path(), config.Path()}) {
        ::chmod(folder.c_str(), 0755);
    }
    // `catalogue` needs no game folder, so a failure here is down to setpriv or to reaching the
    // program, and the test is skipped instead of blaming the commands.
    if (const Result probe = Run({"catalogue"}, asNobody); probe.status != 0) {
        GTEST_SKIP() << "setpriv cannot run the program as user 65534: " << probe.err;
    }
    const std::string stem2 = core::StemOf(1);
    // Gives slot 2 a backup with contents unlike its music file, so the restore at the end shows
    // which of the two came back.
    TempGameFolder::Put(game.Backup(stem2), std::string(3000, 'b'));
    const std::string file = picks.MusicDir() + "/mine.mp3";
    TempGameFolder::Put(file, fakes::Mp3Audio('m', 2016));
    const std::vector<std::vector<std::string>> commands = {
        {"change", "1", file},  // a stock slot: the backup is refused
        {"change", "2", file},  // a replaced slot: the copy is refused
        {"restore", "2"},
    };
    // Taken once, after the backup is in place, and compared after each refusal, so a partial copy
    // or a lock file left by any of the commands would show.
    const auto before = TempGameFolder::Tree(game.Path());
    for (const auto& command : commands) {
        const Result refused = Run(WithGame(command), asNobody);
        EXPECT_EQ(refused.status, 1) << command[0] << " " << command[1];
        EXPECT_NE(refused.err.find(std::strerror(EACCES)), std::string::npos) << refused.err;
        EXPECT_EQ(refused.out, "");
        EXPECT_TRUE(TempGameFolder::Tree(game.Path()) == before) << command[0] << command[1];
    }

    // Just the folder changes hands; the files in it remain root's. Slot 1's backup and the
    // replacements then have to be made through the right to write the folder.
    ASSERT_EQ(::chown(game.MusicDir().c_str(), 65534, 65534), 0);
    for (const auto& command : commands) {
        const Result done = Run(WithGame(command), asNobody);
        EXPECT_EQ(done.status, 0) << done.err;
        EXPECT_EQ(done.err, "");
    }
    EXPECT_EQ(TempGameFolder::Read(game.Backup(core::StemOf(0))),
              before.at("data/music/" + core::StemOf(0) + ".mus"));
    // Slot 2 was changed and then restored. Getting the b's back shows that the change kept the
    // backup already there and did not overwrite it with the replacement it found in the slot.
    EXPECT_EQ(TempGameFolder::Read(game.Music(stem2)), std::string(3000, 'b'));
    // The 20 music files, one backup and the folder's lock file, which the first command made.
    EXPECT_EQ(game.MusicFolderNames().size(), 22u);
}

// Folder and file names that a shell, a format string or a text decoder would take apart: the
// program names exactly the files they spell, byte for byte, and touches nothing else.
TEST_F(CommandLineTest, HostileNamesNameExactlyTheirFiles) {
    // Each name serves as a folder in the game's path and as the chosen file's name, so it passes
    // through option parsing, file access, the tag and the printed output.
    const std::string names[] = {
        "two  blanks",
        "quote's \"double\"",
        "semi;colon && and || or",
        "$(touch pwned) `touch pwned`",
        "percent %1 %s %n %%",
        "new\nline\ttab",
        "bytes \xFF\xFE caf\xE9 \x81",
        "a.b; rm -rf ~",
        "back\\slash\\",
    };
    const std::string stem = core::StemOf(0);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        fakes::ScratchFolder root;
        ASSERT_TRUE(std::filesystem::create_directory(root.In(name)));
        // The runs start in this empty folder inside the root. If a shell ever ran the `touch
        // pwned` in a name, the new file would land here and the tree comparison would catch it.
        ASSERT_TRUE(std::filesystem::create_directory(root.In("cwd")));
        TempGameFolder hostile(root.In(name));
        for (int slot = 0; slot < core::kSlotCount; ++slot) {
            TempGameFolder::Put(hostile.Music(core::StemOf(slot)),
                                TempGameFolder::Read(game.Music(core::StemOf(slot))));
        }
        const std::string chosen = root.In(name) + "/" + name + ".mp3";
        TempGameFolder::Put(chosen, fakes::Mp3Audio('h', 1512));
        const auto before = fakes::ScratchFolder::Tree(root.Path());
        auto run = [&](std::vector<std::string> args) {
            args.insert(args.end(), {"--game-folder", hostile.Path()});
            return Run(args, {}, root.In("cwd"));
        };
        auto listed = [&](const std::string& line) {
            const Result list = run({"list"});
            return list.status == 0 && list.out.find(line) != std::string::npos;
        };

        EXPECT_TRUE(listed("01  1  " + core::TitleOf(0) + "\n"));
        const Result change = run({"change", "1", chosen});
        EXPECT_EQ(change.status, 0) << change.err;
        // The name is decoded for the terminal in what is printed, while the tag in the slot's
        // file, compared below, is made from its raw bytes.
        EXPECT_EQ(change.out, core::DecodeForDisplay(name) + "\n");
        auto changed = before;
        // The tree's keys are paths relative to the root, so the root's path and the slash after
        // it are cut off.
        const std::string music = hostile.Music(stem).substr(root.Path().size() + 1);
        changed[music] = fakes::Mp3Audio('h', 1512) + core::StampedTag(name);
        // Removing the 4 characters of ".mus" and adding ".orig.mus" gives the name of the backup,
        // which has to hold the slot's old bytes.
        changed[music.substr(0, music.size() - 4) + ".orig.mus"] = before.at(music);
        // The change made the folder's lock file, which stays.
        const std::string lock =
            hostile.MusicDir().substr(root.Path().size() + 1) + "/" + host::kLockFileName;
        changed[lock] = "";
        EXPECT_TRUE(fakes::ScratchFolder::Tree(root.Path()) == changed);
        EXPECT_TRUE(listed("01  2  " + core::DecodeForDisplay(name) + "\n"));

        const Result restore = run({"restore", "1"});
        EXPECT_EQ(restore.status, 0) << restore.err;
        EXPECT_EQ(restore.out, core::TitleOf(0) + "\n");
        auto restored = before;
        restored[lock] = "";
        EXPECT_TRUE(fakes::ScratchFolder::Tree(root.Path()) == restored);
    }
}

}  // namespace
