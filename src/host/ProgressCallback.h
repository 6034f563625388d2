#pragma once

#include <functional>

namespace host {

// How far a long piece of work has come, from 0 to 1. Called now and then on the thread that does
// the work; it may be empty.
using ProgressCallback = std::function<void(double done)>;

}  // namespace host
