// The platform layer's ProgressWindow on win32::ProgressWindow.
#include "platform/ProgressWindow.h"
#include "platform/win32/Native.h"
#include "platform/win32/ProgressWindow.h"

namespace vernisel {

namespace {

// Runs while the owner's base class is still being initialised, so the owner is only captured by
// reference here and its handler is looked up at the click.
std::unique_ptr<Form::Native> MakeWindow(ProgressWindow& owner) {
    auto window = std::make_unique<win32::ProgressWindow>();
    // Esc and the close box go to the platform form, as any form's do.
    ConnectFormEvents(owner, *window);
    window->OnStop = [&owner] {
        if (owner.OnStopRequested) {
            owner.OnStopRequested();
        }
    };
    auto native = std::make_unique<Form::Native>();
    // The native form owns the window from here on and holds it as its base type, which is why
    // Parts() has to cast.
    native->form = std::move(window);
    return native;
}

// The cast is unchecked; it holds because the constructor below puts a win32::ProgressWindow
// there.
win32::ProgressWindow& Parts(const ProgressWindow& window) {
    return static_cast<win32::ProgressWindow&>(*window.GetNative().form);
}

} // namespace

ProgressWindow::ProgressWindow() : Form(MakeWindow(*this)) {
    StopOnEscAndClose();
}

void ProgressWindow::SetOperation(std::string_view text) {
    Parts(*this).Operation().SetText(text);
}

// A negative value switches the bar to its busy animation.
void ProgressWindow::SetFraction(int thousandths) {
    Parts(*this).Bar().SetFraction(thousandths);
}

void ProgressWindow::SetCount(std::string_view text) {
    Parts(*this).Count().SetText(text);
}

void ProgressWindow::SetItem(std::string_view name) {
    Parts(*this).Item().SetText(name);
}

void ProgressWindow::SetAmount(std::string_view text) {
    Parts(*this).Amount().SetText(text);
}

void ProgressWindow::SetTimeLeft(std::string_view text) {
    Parts(*this).TimeLeft().SetText(text);
}

// The two lines are only hidden: the others keep their places, and texts set meanwhile are kept.
void ProgressWindow::ShowItemLines(bool show) {
    Parts(*this).Item().SetVisible(show);
    Parts(*this).Amount().SetVisible(show);
}

void ProgressWindow::SetCancelText(std::string_view text) {
    Parts(*this).Cancel().SetText(text);
}

void ProgressWindow::SetCancelEnabled(bool enabled) {
    Parts(*this).Cancel().SetEnabled(enabled);
}

// Hides without destroying, so the setters still have their controls.
void ProgressWindow::FinishOnScreen() {
    Parts(*this).Hide();
}

} // namespace vernisel
