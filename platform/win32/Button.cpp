/*
 * Wraps a push button whose clicks, from the system or from Click(), reach the platform layer's
 * handler through RunHandler.
 */
#include "platform/win32/Adapter.h"
#include "platform/win32/Controls.h"

#include <commctrl.h>

namespace vernisel::win32 {

Button::Button(Form& parent, const Bounds& bounds, std::string_view caption)
    : Control(parent, WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, 0, bounds, caption) {}

void Button::Click() {
    // A call from code bypasses the system's own refusal of clicks on a disabled window, hence the
    // check.
    if (Enabled() && OnClick) {
        RunHandler(OnClick);
    }
}

SIZE Button::TextRoom(HDC dc) const {
    // Inside the raised edge and the focus rectangle within it.
    SIZE room = Control::TextRoom(dc);
    room.cx -= 2 * (GetSystemMetrics(SM_CXEDGE) + parent_.Scaled(2));
    room.cy -= 2 * GetSystemMetrics(SM_CYEDGE);
    return room;
}

void Button::OnCommand(WORD code) {
    if (code == BN_CLICKED && OnClick) {
        RunHandler(OnClick);
    }
}

} // namespace vernisel::win32

namespace vernisel {

Button::Button(Form& parent, const Bounds& bounds, std::string_view caption)
    : Control(parent, win32::Made(win32::FormOf(parent).Add<win32::Button>(bounds, caption))) {
    // Looks OnClick up at each click, so it may be set or replaced after construction.
    win32::As<win32::Button>(this)->OnClick = [this] {
        if (OnClick) {
            OnClick();
        }
    };
}

} // namespace vernisel
