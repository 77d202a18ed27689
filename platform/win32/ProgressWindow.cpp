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
    cancel_ = Add<Button>(Bounds{253, 124, 75, 25}, "");
    SendMessageW(cancel_->Handle(), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    cancel_->OnClick = [this] { RequestStop(); };
    OnKeyDown = [this](int key) {
        if (key == VK_ESCAPE) {
            RequestStop();
        }
    };
    // The close box stops the work; the window itself goes when the work has ended.
    OnCloseQuery = [this] {
        RequestStop();
        return false;
    };
}

void ProgressWindow::RequestStop() {
    if (OnStopRequested) {
        RunHandler(OnStopRequested);
    }
}

void ProgressWindow::SetOperation(std::string_view text) {
    operation_->SetText(text);
}

void ProgressWindow::SetFraction(int thousandths) {
    bar_->SetFraction(thousandths);
}

void ProgressWindow::SetCount(std::string_view text) {
    count_->SetText(text);
}

void ProgressWindow::SetItem(std::string_view name) {
    item_->SetText(name);
}

void ProgressWindow::SetAmount(std::string_view text) {
    amount_->SetText(text);
}

void ProgressWindow::SetTimeLeft(std::string_view text) {
    timeLeft_->SetText(text);
}

void ProgressWindow::ShowItemLines(bool show) {
    item_->SetVisible(show);
    amount_->SetVisible(show);
}

void ProgressWindow::SetCancelText(std::string_view text) {
    cancel_->SetText(text);
}

void ProgressWindow::SetCancelEnabled(bool enabled) {
    cancel_->SetEnabled(enabled);
}

void ProgressWindow::Finish() {
    Hide();
}

} // namespace vernisel::win32
