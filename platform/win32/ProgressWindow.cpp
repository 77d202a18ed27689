/*
 * Lays out the progress window's labels, bar and button at fixed places in a 340 by 156 client
 * area.
 */
#include "platform/win32/ProgressWindow.h"

namespace vernisel::win32 {

ProgressWindow::ProgressWindow() : Form(Border::Dialog) {
    SetClientSize(340, 156);
    operation_ = Add<Label>(Bounds{12, 10, 316, 16}, "");
    operation_->SetFont(kFormFontHeight, true);
    bar_ = Add<ProgressBar>(Bounds{12, 32, 316, 16});
    count_ = Add<Label>(Bounds{12, 56, 316, 15}, "");
    item_ = Add<Label>(Bounds{12, 72, 316, 15}, "");
    // The static control shortens a path in the middle by itself.
    SetWindowLongW(item_->Handle(), GWL_STYLE,
                   GetWindowLongW(item_->Handle(), GWL_STYLE) | SS_PATHELLIPSIS);
    amount_ = Add<Label>(Bounds{12, 88, 316, 15}, "");
    timeLeft_ = Add<Label>(Bounds{12, 104, 316, 15}, "");
    // 253 + 75 = 328, the same right edge as the lines above (12 + 316).
    cancel_ = Add<Button>(Bounds{253, 124, 75, 25}, "");
    SendMessageW(cancel_->Handle(), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    // Going through Stop() reads OnStop at the click, so it may be set after construction.
    cancel_->OnClick = [this] { Stop(); };
}

void ProgressWindow::Stop() {
    if (OnStop) {
        RunHandler(OnStop);
    }
}

} // namespace vernisel::win32
