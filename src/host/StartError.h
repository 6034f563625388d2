#pragma once

#include <stdexcept>

namespace host {

// A program that could not be started; what() gives the program and the system's reason.
class StartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace host
