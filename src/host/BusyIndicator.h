#pragma once

namespace host {

// Shows the user that a long piece of work is under way, as the progress line on a terminal does;
// the windows show it through their job runners instead. Begin and End come in pairs on the
// thread of the work.
class BusyIndicator {
public:
    virtual ~BusyIndicator() = default;
    virtual void Begin() = 0;
    // How far the work has come, from 0 to 1.
    virtual void Advance(double done) = 0;
    virtual void End() = 0;
};

}  // namespace host
