#include "app/ProgressLine.h"

#include <algorithm>
#include <cmath>

#include "host/TerminalOutput.h"

namespace app {

namespace {

constexpr const char* kLabel = "working... ";

}  // namespace

ProgressLine::ProgressLine(int fd) : m_fd(fd), m_terminal(host::IsTerminal(fd)) {}

void ProgressLine::Write(const std::string& text) {
    if (!m_terminal) {
        return;
    }
    std::size_t written = 0;
    while (written < text.size()) {
        const long n = host::WriteSome(m_fd, text.data() + written, text.size() - written);
        if (n <= 0) {
            return;  // A terminal that takes no more loses only the indicator.
        }
        written += static_cast<std::size_t>(n);
    }
}

void ProgressLine::Begin() {
    m_percent = -1;
    Advance(0);
}

void ProgressLine::Advance(double done) {
    const int percent = static_cast<int>(std::floor(std::clamp(done, 0.0, 1.0) * 100));
    // Redrawn only when the figure changes, so a fast decoder does not flood the terminal.
    if (percent == m_percent) {
        return;
    }
    m_percent = percent;
    Write("\r" + std::string(kLabel) + std::to_string(percent) + "%");
}

void ProgressLine::End() {
    if (m_percent < 0) {
        return;
    }
    // Blanks over the whole line, so the next output starts on a clean one.
    Write("\r" + std::string(std::string(kLabel).size() + 4, ' ') + "\r");
    m_percent = -1;
}

}  // namespace app
