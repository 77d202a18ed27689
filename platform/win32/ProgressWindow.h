#pragma once

#include "platform/win32/Controls.h"

namespace vernisel::win32 {

// The form of the progress window (platform/ProgressWindow.h): what is being done, a
// bar, four lines of figures and a stop button, laid out. The button calls OnStop;
// Esc and the close box are the owner's, as on any form. Its owner sets the parts'
// texts.
class ProgressWindow : public Form {
public:
    ProgressWindow();

    std::function<void()> OnStop;

    Label& Operation() const { return *operation_; }
    ProgressBar& Bar() const { return *bar_; }
    Label& Count() const { return *count_; }
    // Shortens a path in the middle to its width by itself.
    Label& Item() const { return *item_; }
    Label& Amount() const { return *amount_; }
    Label& TimeLeft() const { return *timeLeft_; }
    Button& Cancel() const { return *cancel_; }

private:
    void Stop();

    Label* operation_;
    ProgressBar* bar_;
    Label* count_;
    Label* item_;
    Label* amount_;
    Label* timeLeft_;
    Button* cancel_;
};

} // namespace vernisel::win32
