#pragma once

#include "host/BusyIndicator.h"

namespace ui {

// The window's busy cursor over the whole application while a conversion or a measurement runs.
class BusyCursor : public host::BusyIndicator {
public:
    void Begin() override;
    void Advance(double done) override;
    void End() override;
};

}  // namespace ui
