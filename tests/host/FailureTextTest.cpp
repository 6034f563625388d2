#include "host/FailureText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The words the error frames show, byte for byte: each back end's message is built from these.
TEST(FailureTextTest, EachOperationNamesItsPathsInDoubleQuotes) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::string path = R"(C:\Games\GRVX3\data\music\orbit.mus)";
    const Case cases[] = {
        {host::CannotOpen(path), R"(Cannot open "C:\Games\GRVX3\data\music\orbit.mus")"},
        {host::CannotRead("a b.mp3"), R"(Cannot read "a b.mp3")"},
        {host::CannotCopy("/home/u/a.mp3", "orbit.mus"),
         R"(Cannot copy "/home/u/a.mp3" to "orbit.mus")"},
        {host::CannotWriteTo("orbit.mus"), R"(Cannot write to "orbit.mus")"},
        {host::CannotReplace("orbit.mus"), R"(Cannot replace "orbit.mus")"},
        {host::CannotDelete("orbit.orig.mus"), R"(Cannot delete "orbit.orig.mus")"},
        {host::CannotLock("music/grvx3-soundtrack.lock"),
         R"(Cannot lock "music/grvx3-soundtrack.lock")"},
        // A path that holds a NUL byte is named up to that byte, all that can be shown of it.
        {host::CannotUsePath(std::string("victim") + '\0' + "/x/orbit.mus"),
         R"(Cannot use the path "victim")"},
        {host::CannotUsePath(std::string(1, '\0')), R"(Cannot use the path "")"},
        // A path is named as it is, a quote in it included.
        {host::CannotDelete("quote\"d"), "Cannot delete \"quote\"d\""},
        {host::CannotStart("vantor3.exe", "No such file or directory"),
         R"(Cannot start "vantor3.exe": No such file or directory)"},
        {host::CannotStart("", "Access is denied."), R"(Cannot start "": Access is denied.)"},
        {host::CannotStartIn("vantor3.exe", "/games/GRVX3", "Permission denied"),
         R"(Cannot start "vantor3.exe" in "/games/GRVX3": Permission denied)"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(test.text, test.expected);
    }
}

// The reasons of the failures the file-system layer finds itself, and the portable kind of each,
// which a caller may ask for as it asks for the system's.
TEST(FailureTextTest, TheLayersOwnFaultsHaveTheirReasonsAndKinds) {
    struct Case {
        host::FileFault fault;
        std::string reason;
        std::errc kind;
    };
    const Case cases[] = {
        {host::FileFault::PathHoldsNul, "The path holds a NUL byte after the part shown",
         std::errc::invalid_argument},
        {host::FileFault::ChangedWhileCopied, "The file changed while it was being copied",
         std::errc::io_error},
        {host::FileFault::AnotherChangeRunning,
         "Another change or restore of this game is running. Try again when it has ended.",
         std::errc::device_or_resource_busy},
        {host::FileFault::LockNotOrdinaryFile,
         "It is not an ordinary file; remove it and try again", std::errc::invalid_argument},
    };
    for (const Case& test : cases) {
        const std::error_code code = test.fault;
        EXPECT_EQ(code.message(), test.reason);
        EXPECT_EQ(code, test.kind) << test.reason;
        EXPECT_NE(code, std::errc::no_such_file_or_directory) << test.reason;
    }
}

}  // namespace
