#include "platform/win32/Adapter.h"
#include "platform/win32/Controls.h"

#include <commctrl.h>

namespace vernisel::win32 {

Label::Label(Form& parent, const Bounds& bounds, std::string_view caption)
    // SS_NOTIFY: the label answers hit tests itself, so a press on it never reaches
    // the form. One line, never wrapped: a text too wide for the label would otherwise
    // break at its first blank and leave the label empty.
    : Control(parent, WC_STATICW, SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_NOTIFY, 0, bounds, caption) {
}

void Label::SetTextColor(ColorValue color) {
    textColor_ = color;
    InvalidateRect(hwnd_, nullptr, TRUE);
}

std::optional<LRESULT> Label::OnMessage(UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    if (message == WM_SETCURSOR && handCursor_) {
        ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    }
    return std::nullopt;
}

void Label::OnCommand(WORD code) {
    if (code == STN_CLICKED && OnClick) {
        RunHandler(OnClick);
    }
}

HBRUSH Label::OnColor(HDC dc) {
    if (textColor_) {
        ::SetTextColor(dc, *textColor_);
    }
    return nullptr; // the form's background
}

} // namespace vernisel::win32

namespace vernisel {

Label::Label(Form& parent, const Bounds& bounds, std::string_view caption)
    : Control(parent, win32::Made(win32::FormOf(parent).Add<win32::Label>(bounds, caption))) {
    win32::As<win32::Label>(this)->OnClick = [this] {
        if (OnClick) {
            OnClick();
        }
    };
}

void Label::SetFont(int pixelHeight, bool bold) {
    // LOGFONT's heights of the character without its leading are negative.
    win32::As<win32::Label>(this)->SetFont(-pixelHeight, bold);
}

void Label::SetTextColor(ColorValue color) {
    win32::As<win32::Label>(this)->SetTextColor(color);
}

void Label::SetHandCursor(bool hand) {
    win32::As<win32::Label>(this)->SetHandCursor(hand);
}

} // namespace vernisel
