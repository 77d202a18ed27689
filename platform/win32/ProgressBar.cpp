/*
 * Wraps the common progress bar on a scale of 0 to 1000, with negative values standing for work of
 * unknown length.
 */
#include "platform/win32/Controls.h"

#include <commctrl.h>

namespace vernisel::win32 {

ProgressBar::ProgressBar(Form& parent, const Bounds& bounds)
    : Control(parent, PROGRESS_CLASSW, 0, 0, bounds) {
    SendMessageW(hwnd_, PBM_SETRANGE32, 0, 1000);
}

void ProgressBar::SetFraction(int thousandths) {
    const bool busy = thousandths < 0;
    // Only a change of mode touches the style, so repeated busy calls leave the running animation
    // alone.
    if (busy != busy_) {
        busy_ = busy;
        const LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
        SetWindowLongW(hwnd_, GWL_STYLE, busy ? (style | PBS_MARQUEE) : (style & ~PBS_MARQUEE));
        SendMessageW(hwnd_, PBM_SETMARQUEE, busy ? TRUE : FALSE, 50);
    }
    if (!busy) {
        // 1200 is shown as 1000.
        SendMessageW(hwnd_, PBM_SETPOS, static_cast<WPARAM>(std::min(thousandths, 1000)), 0);
    }
}

int ProgressBar::Fraction() const {
    return busy_ ? -1 : static_cast<int>(SendMessageW(hwnd_, PBM_GETPOS, 0, 0));
}

} // namespace vernisel::win32
