// The platform layer's ProgressWindow on qt::ProgressWindow.
#include "platform/qt/Native.h"
#include "platform/qt/ProgressWindow.h"

namespace vernisel {

using qt::ToQString;

namespace {

// Called while owner's Form base does not exist yet, so owner is only bound by reference.
// OnStopRequested is read when the signal comes, by which time the window is complete and its user
// has set the handler or left it empty.
std::unique_ptr<Form::Native> MakeWindow(ProgressWindow& owner) {
    auto widget = std::make_unique<qt::ProgressWindow>(owner);
    QObject::connect(widget.get(), &qt::ProgressWindow::StopRequested,
                     [&owner] { RunHandler(owner.OnStopRequested); });
    auto native = std::make_unique<Form::Native>();
    // The signal is connected before this move, while the pointer still has the type that declares
    // it.
    native->widget = std::move(widget);
    return native;
}

qt::ProgressWindow& Progress(const ProgressWindow& window) {
    // Valid because MakeWindow is the sole source of this window's native widget.
    return static_cast<qt::ProgressWindow&>(*window.GetNative().widget);
}

} // namespace

ProgressWindow::ProgressWindow() : Form(MakeWindow(*this)) {
    StopOnEscAndClose();
}

void ProgressWindow::SetOperation(std::string_view text) {
    Progress(*this).OperationLabel()->setText(ToQString(text));
}

void ProgressWindow::SetFraction(int thousandths) {
    Progress(*this).SetFraction(thousandths);
}

void ProgressWindow::SetCount(std::string_view text) {
    Progress(*this).CountLabel()->setText(ToQString(text));
}

void ProgressWindow::SetItem(std::string_view name) {
    Progress(*this).SetItem(ToQString(name));
}

void ProgressWindow::SetAmount(std::string_view text) {
    Progress(*this).AmountLabel()->setText(ToQString(text));
}

void ProgressWindow::SetTimeLeft(std::string_view text) {
    Progress(*this).TimeLeftLabel()->setText(ToQString(text));
}

// Both lines change together; the other labels are untouched.
void ProgressWindow::ShowItemLines(bool show) {
    Progress(*this).ItemLabel()->setVisible(show);
    Progress(*this).AmountLabel()->setVisible(show);
}

void ProgressWindow::SetCancelText(std::string_view text) {
    Progress(*this).CancelButton()->setText(ToQString(text));
}

void ProgressWindow::SetCancelEnabled(bool enabled) {
    Progress(*this).CancelButton()->setEnabled(enabled);
}

// Hides the window and activates the one that was active when it was shown, if that still exists
// and is visible.
void ProgressWindow::FinishOnScreen() {
    Progress(*this).Finish();
}

} // namespace vernisel
