#pragma once

#include "platform/Form.h"

#include <functional>

namespace vernisel {

// A small window that shows how far a long piece of work has got and offers to stop
// it: what is being done, a bar, four lines of figures and a stop button. It holds no
// figures of its own; its owner sets the texts. The button, Esc or the close box ask
// for a stop (OnStopRequested) and nothing else: the window stays until its owner
// calls Finish() once the work has ended. Shown, it belongs to the window that was
// active, and it is the one window that takes input while RunWhile serves the work.
class ProgressWindow : public Form {
public:
    ProgressWindow();

    void SetOperation(std::string_view text);
    void SetFraction(int thousandths); // negative: a busy bar
    void SetCount(std::string_view text);
    // The current item's name, shortened in the middle to the line's width.
    void SetItem(std::string_view name);
    void SetAmount(std::string_view text);
    void SetTimeLeft(std::string_view text);
    // The item and amount lines are for copies only.
    void ShowItemLines(bool show);
    void SetCancelText(std::string_view text);
    void SetCancelEnabled(bool enabled);
    // Hides the window for good once the work has ended.
    void Finish();

    std::function<void()> OnStopRequested;

private:
    // Esc and the close box ask for a stop, as the button does: the rule of every
    // system, which each system's constructor calls.
    void StopOnEscAndClose();
    // The system's side of Finish: the window hidden, the keyboard given back to the
    // window that was active before it.
    void FinishOnScreen();
    void RequestStop();

    bool finished_ = false;
};

} // namespace vernisel
