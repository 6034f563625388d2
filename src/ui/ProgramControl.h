#pragma once

#include <string>

namespace ui {

// The process the window runs in.
class ProgramControl {
public:
    virtual ~ProgramControl() = default;
    // Ends the program at once: no clean-up and no further events. Never returns to the caller;
    // a test's stand-in throws instead.
    virtual void EndProgram() = 0;
    // The tool's own folder, where its readme lies.
    virtual std::string ToolFolder() = 0;
};

}  // namespace ui
