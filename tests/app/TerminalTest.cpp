// The command-line program's terminal output: the progress line, drawn on a terminal only, and
// the loudness report.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/LoudnessReport.h"
#include "app/ProgressLine.h"

namespace {

// Everything that is waiting to be read on `fd`, without blocking.
std::string Pending(int fd) {
    // Collects chunks of up to 256 bytes and returns once nothing new has arrived for 100 ms, so
    // an empty result costs one such wait.
    std::string text;
    char buffer[256];
    pollfd ready{.fd = fd, .events = POLLIN, .revents = 0};
    while (poll(&ready, 1, 100) > 0 && (ready.revents & POLLIN)) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // End of file or a read error ends the loop, as poll could go on reporting the same state.
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// Five reports make three figures: 0.004 still shows as 0% and 0.251 as 25%, so a line that
// redraws on every call is caught.
void Work(app::ProgressLine& line) {
    line.Begin();
    for (const double done : {0.0, 0.004, 0.25, 0.251, 1.0}) {
        line.Advance(done);
    }
    line.End();
}

TEST(ProgressLineTest, IsDrawnInPlaceOnATerminalAndWipedAtTheEnd) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal.
    // The slave side can be opened only after grantpt and unlockpt.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);

    app::ProgressLine line(terminal);
    EXPECT_TRUE(line.Shown());
    // The longest text, "working... 100%", has 15 characters, hence 15 blanks to wipe it.
    Work(line);
    // Each figure once, however often it is reported, then blanks over the line.
    EXPECT_EQ(Pending(master),
              "\rworking... 0%\rworking... 25%\rworking... 100%\r" + std::string(15, ' ') + "\r");
    close(terminal);
    close(master);
}

TEST(ProgressLineTest, WritesNothingToAPipe) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    app::ProgressLine line(ends[1]);
    EXPECT_FALSE(line.Shown());
    Work(line);
    // Anything Work had written would be read ahead of this byte.
    write(ends[1], "x", 1);  // the one byte the pipe then holds
    EXPECT_EQ(Pending(ends[0]), "x");
    close(ends[0]);
    close(ends[1]);
}

TEST(LoudnessReportTest, ShowsEachFigureAndMarksTheMissingOnes) {
    // Slots count from 0 and are shown from 1, so slot 11 prints as 12. The table rounds to one
    // decimal, -17.26 to -17.3.
    const std::vector<app::LoudnessLine> lines = {
        {.Slot = 0,
         .Music = host::LoudnessFigure{-17.26, -1.04},
         .Stock = host::LoudnessFigure{-18.0, -2.0}},
        {.Slot = 11, .Music = std::nullopt, .Stock = host::LoudnessFigure{-9.94, 0.3}},
        {.Slot = 19, .Music = host::LoudnessFigure{-23.0, -6.5}, .Stock = std::nullopt},
    };
    EXPECT_EQ(app::LoudnessTable(lines),
              "#     LUFS   dBTP  stock LUFS\n"
              "01   -17.3   -1.0       -18.0\n"
              "12       -      -        -9.9\n"
              "20   -23.0   -6.5           -\n");
    // JSON keeps two decimals and writes null for a missing figure. The stock peak appears in
    // neither form.
    EXPECT_EQ(app::LoudnessJson(lines),
              "[\n {\"slot\": 1, \"lufs\": -17.26, \"peak\": -1.04, \"stock\": -18.00},\n"
              " {\"slot\": 12, \"lufs\": null, \"peak\": null, \"stock\": -9.94},\n"
              " {\"slot\": 20, \"lufs\": -23.00, \"peak\": -6.50, \"stock\": null}\n]\n");
    EXPECT_EQ(app::LoudnessJson({}), "[]\n");
}

}  // namespace
