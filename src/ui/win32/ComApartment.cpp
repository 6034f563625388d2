/*
 * Balances a successful COM start with one CoUninitialize.
 */
#include "ui/win32/ComApartment.h"

#include <windows.h>

#include <objbase.h>

namespace ui {

ComApartment::ComApartment()
    : m_started(
          SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {
}

ComApartment::~ComApartment() {
    // S_FALSE counts as started; a failed start must not be balanced.
    if (m_started) {
        ::CoUninitialize();
    }
}

}  // namespace ui
