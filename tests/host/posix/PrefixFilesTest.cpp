/*
 * Checks that a file read under a byte limit gives back either its whole content or no value at
 * all, with ten bytes as the limit.
 */
#include "host/posix/PrefixFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fakes/ScratchFolder.h"

namespace {

using fakes::ScratchFolder;

TEST(PrefixFilesTest, AnOrdinaryFileIsReadWholeUpToItsLimit) {
    ScratchFolder scratch;
    struct Case {
        const char* label;
        std::string bytes;
        std::optional<std::string> read;
    };
    // The length of 10 keeps the zero byte that would otherwise end the literal, so the read must
    // not stop there.
    const Case cases[] = {
        {"empty", "", ""},
        {"one byte short of the limit", "abcdefghi", "abcdefghi"},
        {"exactly the limit", std::string("abcde\0ghij", 10), std::string("abcde\0ghij", 10)},
        {"one byte beyond the limit", "abcdefghijk", std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        ScratchFolder::Put(scratch.In("file"), test.bytes);
        EXPECT_EQ(host::wine::ReadOrdinaryFile(scratch.In("file"), 10), test.read);
    }
    // A missing file gives no value, unlike an empty one.
    EXPECT_EQ(host::wine::ReadOrdinaryFile(scratch.In("missing"), 10), std::nullopt);
}

}  // namespace
