#pragma once

#include <string>

#include "host/BusyIndicator.h"

namespace app {

// A one-line progress indicator, "converting... 42%", redrawn in place on the file descriptor it
// was given while that is a terminal, and wiped when the work ends. On anything else, a pipe or a
// file that a script reads, it writes nothing at all.
class ProgressLine : public host::BusyIndicator {
public:
    explicit ProgressLine(int fd);

    void Begin() override;
    void Advance(double done) override;
    void End() override;

    bool Shown() const { return m_terminal; }

private:
    void Write(const std::string& text);

    int m_fd;
    bool m_terminal;
    int m_percent = -1;  // the one on the line now; -1 for none drawn
};

}  // namespace app
