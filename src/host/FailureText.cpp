/*
 * Words the failures of file work and program starts, and gives the faults found without the
 * system an error category of their own. The text functions only join fixed words and quoted
 * names; the system's reason is added elsewhere, except for the two start texts, which take it as
 * an argument. A FileFault becomes a std::error_code through make_error_code, whose category then
 * supplies the message and the portable condition.
 */
#include "host/FailureText.h"

#include "host/Quoted.h"

namespace host {

std::string CannotOpen(const std::string& path) {
    return "Cannot open " + Quoted(path);
}

std::string CannotRead(const std::string& path) {
    return "Cannot read " + Quoted(path);
}

std::string CannotCopy(const std::string& source, const std::string& target) {
    return "Cannot copy " + Quoted(source) + " to " + Quoted(target);
}

std::string CannotWriteTo(const std::string& path) {
    return "Cannot write to " + Quoted(path);
}

std::string CannotReplace(const std::string& path) {
    return "Cannot replace " + Quoted(path);
}

std::string CannotDelete(const std::string& path) {
    return "Cannot delete " + Quoted(path);
}

std::string CannotLock(const std::string& path) {
    return "Cannot lock " + Quoted(path);
}

std::string CannotUsePath(const std::string& path) {
    // Without a NUL, find gives npos and substr keeps the whole path; "a", NUL, "b" is shown as
    // "a".
    return "Cannot use the path " + Quoted(path.substr(0, path.find('\0')));
}

std::string CannotStart(const std::string& program, const std::string& reason) {
    return "Cannot start " + Quoted(program) + ": " + reason;
}

std::string CannotStartIn(const std::string& program, const std::string& folder,
                          const std::string& reason) {
    return "Cannot start " + Quoted(program) + " in " + Quoted(folder) + ": " + reason;
}

namespace {

class FaultCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "grvx3 file"; }

    std::string message(int code) const override {
        switch (static_cast<FileFault>(code)) {
            case FileFault::PathHoldsNul:
                return "The path holds a NUL byte after the part shown";
            case FileFault::ChangedWhileCopied:
                return "The file changed while it was being copied";
            case FileFault::AnotherChangeRunning:
                return "Another change or restore of this game is running. Try again when it has "
                       "ended.";
            case FileFault::LockNotOrdinaryFile:
                return "It is not an ordinary file; remove it and try again";
        }
        // An error code can pair any integer with this category, so a value outside the enum still
        // needs a text: 9 gives "Error 9".
        return "Error " + std::to_string(code);
    }

    // The portable conditions, so that a caller who asks only for the kind of failure gets it as
    // it would from the system.
    std::error_condition default_error_condition(int code) const noexcept override {
        // A new FileFault needs a case here as well as in message, or it matches no std::errc
        // value.
        switch (static_cast<FileFault>(code)) {
            case FileFault::PathHoldsNul:
                return std::errc::invalid_argument;
            case FileFault::ChangedWhileCopied:
                return std::errc::io_error;
            case FileFault::AnotherChangeRunning:
                return std::errc::device_or_resource_busy;
            case FileFault::LockNotOrdinaryFile:
                return std::errc::invalid_argument;
        }
        return std::error_condition(code, *this);
    }
};

}  // namespace

const std::error_category& FileFaultCategory() {
    // Categories compare by address, so every code must refer to this one object: with a second
    // instance, equal faults would compare unequal.
    static const FaultCategory category;
    return category;
}

std::error_code make_error_code(FileFault fault) {
    // The enum starts at 1 because 0 in an error_code tests as no error.
    return std::error_code(static_cast<int>(fault), FileFaultCategory());
}

}  // namespace host
