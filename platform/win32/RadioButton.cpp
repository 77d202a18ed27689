/*
 * Implements radio buttons twice: the Win32 control, and the platform class that forwards to it.
 * The system switches the group on a user's click, while SetChecked does the same by hand for
 * changes made in code. Clicks travel from OnCommand through the Win32 OnClick to the platform's
 * OnClick.
 */
#include "platform/win32/Adapter.h"
#include "platform/win32/Controls.h"

#include <commctrl.h>

namespace vernisel::win32 {

RadioButton::RadioButton(Form& parent, const Bounds& bounds, std::string_view caption,
                         bool startsGroup)
    : Control(parent, WC_BUTTONW, BS_AUTORADIOBUTTON | WS_TABSTOP | (startsGroup ? WS_GROUP : 0UL),
              0, bounds, caption) {}

bool RadioButton::Checked() const {
    return SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// BM_SETCHECK alone changes one button and sends no BN_CLICKED, so the siblings are cleared here
// and OnClick does not run. Unchecking leaves the whole group without a choice.
void RadioButton::SetChecked(bool checked) {
    if (!checked) {
        SendMessageW(hwnd_, BM_SETCHECK, BST_UNCHECKED, 0);
        return;
    }
    // As a click does: the others of the group go off.
    HWND parent = parent_.Handle();
    HWND first = hwnd_;
    // Walks back to the control that opens the group, or to the first sibling if none has
    // WS_GROUP.
    while ((GetWindowLongW(first, GWL_STYLE) & WS_GROUP) == 0) {
        HWND previous = GetWindow(first, GW_HWNDPREV);
        if (previous == nullptr || GetParent(previous) != parent) {
            break;
        }
        first = previous;
    }
    for (HWND sibling = first; sibling != nullptr; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        // The next WS_GROUP opens another group. With A(group), B, C(group), checking B clears A
        // and never reaches C.
        if (sibling != first && (GetWindowLongW(sibling, GWL_STYLE) & WS_GROUP) != 0) {
            break;
        }
        // A group may hold other controls, which must not get the message.
        if ((GetWindowLongW(sibling, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
            SendMessageW(sibling, BM_SETCHECK, sibling == hwnd_ ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
}

SIZE RadioButton::TextRoom(HDC dc) const {
    // Beside the round glyph (13 pixels at 96 DPI) and the gap after it, which the
    // system makes half a digit wide, or more.
    SIZE room = Control::TextRoom(dc);
    int digit = 0;
    GetCharWidth32W(dc, L'0', L'0', &digit);
    // At 96 DPI a digit 8 pixels wide takes 13 + max(4, 3) = 17 pixels.
    room.cx -= parent_.Scaled(13) + std::max(digit / 2, parent_.Scaled(3));
    return room;
}

void RadioButton::OnCommand(WORD code) {
    if (code == BN_CLICKED && OnClick) {
        RunHandler(OnClick);
    }
}

} // namespace vernisel::win32

namespace vernisel {

RadioButton::RadioButton(Form& parent, const Bounds& bounds, std::string_view caption,
                         bool startsGroup)
    : Control(parent, win32::Made(win32::FormOf(parent).Add<win32::RadioButton>(bounds, caption,
                                                                                startsGroup))),
      startsGroup_(startsGroup) {
    win32::As<win32::RadioButton>(this)->OnClick = [this] {
        if (OnClick) {
            OnClick();
        }
    };
}

bool RadioButton::Checked() const {
    return win32::As<win32::RadioButton>(this)->Checked();
}

void RadioButton::SetChecked(bool checked) {
    win32::As<win32::RadioButton>(this)->SetChecked(checked);
}

} // namespace vernisel
