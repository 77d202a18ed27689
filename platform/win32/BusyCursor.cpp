// The platform layer's BusyCursor on Win32: the wait cursor until the system sets
// another.
#include "platform/BusyCursor.h"

#include <windows.h>

namespace vernisel {

BusyCursor::BusyCursor() {
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

BusyCursor::~BusyCursor() {
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

} // namespace vernisel
