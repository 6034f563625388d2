#pragma once

namespace ui {

// The calling thread in a single-threaded COM apartment for as long as this lives, as the
// shell's dialogs and the imaging component need. A thread that is in an apartment already stays
// as it is; one that COM was started on here leaves it again at the end. Windows only.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool m_started;
};

}  // namespace ui
