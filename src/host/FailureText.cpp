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

std::string CannotStart(const std::string& program, const std::string& reason) {
    return "Cannot start " + Quoted(program) + ": " + reason;
}

}  // namespace host
