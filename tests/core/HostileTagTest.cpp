// Tags made to make naming slow or hungry: header sizes that declare far more than the file holds,
// a tag of hundreds of megabytes, and tag bodies made of frame identifiers. Each is read from no
// more than the reader must hold, in bounded time. Memory is measured in a child process whose
// peak resident size is reset just before the read.
#include <fcntl.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "core/Catalogue.h"
#include "core/Soundtrack.h"
#include "fakes/ID3Builder.h"
#include "fakes/RecordingDialogs.h"
#include "fakes/TempGameFolder.h"
#include "host/posix/PosixFileSystem.h"

namespace {

using fakes::ID3v1Tag;
using fakes::ID3v2Builder;

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kHeader = 10;

// The sanitizers check every search and copy of the reader, which makes it several times slower;
// the time bounds stretch with them.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GRVX3_ADDRESS_SANITIZER
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(GRVX3_ADDRESS_SANITIZER)
constexpr double kSlowdown = 8;
#else
constexpr double kSlowdown = 1;
#endif

const std::string kV1 = ID3v1Tag("Song", "Band");

// MPEG audio bytes: a frame header, then filler that holds no tag identifier.
std::string Audio(std::size_t length) {
    return std::string("\xFF\xFB\x90\x64") + std::string(length - 4, 'U');
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when it is missing.
std::uint64_t StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stoull(line.substr(field.size() + 1)) * 1024;
        }
    }
    return 0;
}

// What the reading child reports; plain data, so it crosses the pipe as bytes.
struct ChildRead {
    bool measured = false;  // whether the peak could be reset before the read
    std::uint64_t peakGrowth = 0;
    double seconds = 0;
    bool v1Found = false;
    bool v2Found = false;
    char v2Title[id3::TagInfo::kTextWidth] = {};
};

// Reads both tags of `path` through the file-system layer in a child process.
ChildRead ReadInChild(const std::string& path) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        host::PosixFileSystem files;
        fakes::RecordingDialogs dialogs;
        core::Soundtrack soundtrack(files, dialogs);
        id3::TagInfo v1;
        id3::TagInfo v2;
        ChildRead read;
        // Writing 5 to clear_refs sets the peak resident size to the present one.
        {
            std::ofstream clear("/proc/self/clear_refs");
            clear << "5";
            clear.flush();
            read.measured = static_cast<bool>(clear);
        }
        const std::uint64_t before = StatusBytes("VmRSS");
        const auto start = std::chrono::steady_clock::now();
        soundtrack.ReadID3Tags(path, v1, v2);
        read.seconds = SecondsSince(start);
        const std::uint64_t peak = StatusBytes("VmHWM");
        read.peakGrowth = peak > before ? peak - before : 0;
        read.v1Found = v1.Found;
        read.v2Found = v2.Found;
        std::memcpy(read.v2Title, v2.Title.data(), sizeof read.v2Title);
        const bool sent = ::write(pipeEnds[1], &read, sizeof read) == sizeof read;
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    ChildRead read;
    const bool received = ::read(pipeEnds[0], &read, sizeof read) == sizeof read;
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(received && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the reading child failed, status " << status;
    return read;
}

// Free room where `folder` lies, in bytes.
std::uint64_t FreeBytes(const std::string& folder) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

struct HostileFile {
    const char* name;
    std::string head;      // the bytes at the start of the file: the tag header and frames
    std::uint64_t length;  // the whole file, which ends with an ID3v1 tag; a hole in between
    bool found;            // whether both records are found
    std::uint64_t minGrowth, maxGrowth;
    double maxSeconds;
};

void PrintTo(const HostileFile& file, std::ostream* os) {
    *os << file.name;
}

// A tag body that fills the whole file up to its ID3v1 tag.
constexpr std::uint64_t kLargeFile = 300 * kMiB;
constexpr std::uint64_t kLargeTag = kLargeFile - kHeader - 128;

const HostileFile kHostileFiles[] = {
    // 255 in every size byte declares 538,984,575 bytes, the most the reader can compute.
    {"LargestDeclaredSizeOnASmallFile",
     ID3v2Builder().Frame("TIT2", "Song").SizeBytes(0xFF, 0xFF, 0xFF, 0xFF).Build() + Audio(2000),
     0, false, 0, 4 * kMiB, 1.0},
    // The largest synchsafe size, 268,435,455 bytes.
    {"LargestSynchsafeSizeOnASmallFile",
     ID3v2Builder().Frame("TIT2", "Song").SizeBytes(0x7F, 0x7F, 0x7F, 0x7F).Build() + Audio(2000),
     0, false, 0, 4 * kMiB, 1.0},
    // The body is read whole, as the reader does: it may take the tag's size once, never twice.
    {"TagOf300MiBInASparseFile",
     ID3v2Builder()
         .Frame("TIT2", "Song")
         .Frame("TPE1", "Band")
         .DeclaredSize(static_cast<std::uint32_t>(kLargeTag))
         .Build(),
     kLargeFile, true, kLargeTag * 9 / 10, kLargeTag * 5 / 4, 60.0},
};

class HostileFileTest : public testing::TestWithParam<HostileFile> {
protected:
    fakes::ScratchFolder folder;
};

TEST_P(HostileFileTest, IsReadWithinItsMemoryAndTimeBounds) {
    const HostileFile& hostile = GetParam();
    const std::uint64_t length = std::max<std::uint64_t>(hostile.length, hostile.head.size() + 128);
    // A file system without holes needs the whole length.
    if (FreeBytes(folder.Path()) < length + 16 * kMiB) {
        GTEST_SKIP() << "the disk lacks room for a file of " << length << " bytes";
    }
    const std::string path = folder.In("hostile.mus");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const bool written =
        ::pwrite(fd, hostile.head.data(), hostile.head.size(), 0) ==
            static_cast<ssize_t>(hostile.head.size()) &&
        ::pwrite(fd, kV1.data(), kV1.size(), static_cast<off_t>(length - kV1.size())) ==
            static_cast<ssize_t>(kV1.size());
    ::close(fd);
    ASSERT_TRUE(written) << std::strerror(errno);

    const ChildRead read = ReadInChild(path);
    if (!read.measured) {
        GTEST_SKIP() << "the peak resident size cannot be reset here (/proc/self/clear_refs)";
    }
    std::cout << hostile.name << ": " << length << " bytes read in " << read.seconds
              << " s, peak memory growth " << read.peakGrowth << " bytes\n";
    EXPECT_EQ(read.v1Found, hostile.found);
    EXPECT_EQ(read.v2Found, hostile.found);
    if (hostile.found) {
        EXPECT_EQ(std::string(read.v2Title, 4), "Song");
    }
    EXPECT_GE(read.peakGrowth, hostile.minGrowth);
    EXPECT_LE(read.peakGrowth, hostile.maxGrowth);
    EXPECT_LT(read.seconds, hostile.maxSeconds * kSlowdown);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFileTest, testing::ValuesIn(kHostileFiles),
                         [](const testing::TestParamInfo<HostileFile>& info) {
                             return std::string(info.param.name);
                         });

// Tag bodies of 1 MiB made of frame identifiers or of their first bytes, at every offset, so that
// every search of the body meets a candidate at every few bytes.
struct IdentifierBody {
    const char* name;
    std::uint8_t version;
    std::string unit;      // repeated to fill the body
    std::string frames;    // put at body position 40001, past the 16-bit position limit
    std::string expected;  // the name each slot gets
};

const IdentifierBody kIdentifierBodies[] = {
    // No identifier is whole: the tag is found and holds nothing.
    {"NearMissesOfEveryV23Identifier", 3, "TITTALTPETYETCO", "", "Unknown"},
    // Every flags byte is a capital letter, which has the encryption bit 0x40: every frame is
    // skipped.
    {"OverlappingV23Identifiers", 3, "TIT2TALBTPE1TYERTCON", "", "Unknown"},
    // TT2 at position 1 takes its size from the "L" of TAL (76) and its text from position 8; TOA
    // at position 7 takes the "E" of TYE (69) and its text from position 14.
    {"OverlappingV22Identifiers", 2, "TT2TALTOATYETCO", "",
     "COTT2TALTOATYETCOTT2TALTOATYET - OATYETCOTT2TALTOATYETCOTT2TALT"},
    // Whole frames only beyond position 32767 fail the tag, so the ID3v1 tag names the slot.
    {"FramesOnlyPastThePositionLimit", 3, "TITTALTPETYETCO",
     ID3v2Builder().Frame("TIT2", "Late").Frame("TPE1", "Late").Body(), "Band - Song"},
};

TEST(HostileFrameIdentifierTest, NamingTheTwentySlotsStaysFast) {
    for (const IdentifierBody& body : kIdentifierBodies) {
        std::string bytes;
        while (bytes.size() < kMiB) {
            bytes += body.unit;
        }
        bytes.resize(kMiB);
        bytes.replace(40000, body.frames.size(), body.frames);
        const std::string file = ID3v2Builder().Version(body.version).Raw(bytes).Build() + kV1;

        fakes::TempGameFolder game;
        for (int slot = 0; slot < core::kSlotCount; ++slot) {
            fakes::TempGameFolder::Put(game.Music(core::StemOf(slot)), file);
        }
        host::PosixFileSystem files;
        fakes::RecordingDialogs dialogs;
        core::Soundtrack soundtrack(files, dialogs);
        soundtrack.SetGameFolder(game.Path());

        const auto start = std::chrono::steady_clock::now();
        soundtrack.LoadTrackList();
        const double seconds = SecondsSince(start);
        std::cout << body.name << ": 20 slots of " << file.size() << " bytes named in " << seconds
                  << " s\n";
        EXPECT_LT(seconds, 5.0 * kSlowdown) << body.name;
        for (const core::TrackRow& row : soundtrack.Rows()) {
            EXPECT_EQ(row.Caption, body.expected) << body.name << ", " << row.Stem;
        }
        EXPECT_TRUE(dialogs.messages.empty()) << body.name;
    }
}

}  // namespace
