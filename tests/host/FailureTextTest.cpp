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
        // A path is named as it is, a quote in it included.
        {host::CannotDelete("quote\"d"), "Cannot delete \"quote\"d\""},
        {host::CannotStart("vantor3.exe", "No such file or directory"),
         R"(Cannot start "vantor3.exe": No such file or directory)"},
        {host::CannotStart("", "Access is denied."), R"(Cannot start "": Access is denied.)"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(test.text, test.expected);
    }
}

}  // namespace
