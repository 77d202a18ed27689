// A form's closing rules, the same on every system: the close box, Alt+F4 and Close()
// all come here. Each system only asks and then shows the form hidden.
#include "platform/Application.h"
#include "platform/Form.h"

namespace vernisel {

bool Form::Close() {
    if (closing_) {
        return false; // OnClose closed this form once more; the outer close decides
    }
    if (OnCloseQuery) {
        // An error in the question keeps the form open, as a no does.
        bool allowed = false;
        RunHandler([this, &allowed] { allowed = OnCloseQuery(); });
        if (!allowed) {
            return false;
        }
    }
    closing_ = true;
    bool failed = false;
    if (OnClose) {
        RunHandler([this, &failed] {
            try {
                OnClose();
            } catch (...) {
                failed = true;
                throw;
            }
        });
    }
    closing_ = false;
    if (failed) {
        return false; // an error in the close handler leaves the form as it was
    }
    if (Application != nullptr && Application->MainForm() == this) {
        Application->Terminate();
    }
    // Hidden, never destroyed before the program ends.
    Hide();
    return true;
}

} // namespace vernisel
