// The progress window's rules, the same on every system: the stop button, Esc and the
// close box ask for a stop and nothing else.
#include "platform/ProgressWindow.h"

namespace vernisel {

void ProgressWindow::StopOnEscAndClose() {
    OnKeyDown = [this](Key key) {
        if (key == Key::Escape) {
            RequestStop();
        }
    };
    // The close box stops the work; the window itself goes when the work has ended.
    OnCloseQuery = [this] {
        if (!finished_) {
            RequestStop();
        }
        return false;
    };
}

void ProgressWindow::Finish() {
    finished_ = true;
    FinishOnScreen();
}

void ProgressWindow::RequestStop() {
    if (OnStopRequested) {
        OnStopRequested();
    }
}

} // namespace vernisel
