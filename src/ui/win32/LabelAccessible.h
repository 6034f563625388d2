#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace ui {

// What a screen reader hears of a label, as the system's bytes: what it is, and how it stands.
struct AccessibleTexts {
    std::string Name;
    std::string Description;
};

// The answer to a WM_GETOBJECT for OBJID_CLIENT that `label` got with `wParam`: the system's own
// accessible object of the label, with the name and the description that `texts` holds when a
// reader asks for them. The window keeps the texts current, so that a reader that keeps the
// object hears the label as it stands; once the window let them go, the object tells the reader
// it has left. Answers 0, so that the label's default object is given, when none can be made.
LRESULT AnswerAccessibleObject(HWND label, WPARAM wParam,
                               std::weak_ptr<const AccessibleTexts> texts);

}  // namespace ui
