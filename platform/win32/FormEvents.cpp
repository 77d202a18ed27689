// What the system tells a platform form's Win32 form, passed on to the form: the
// close box, keys, mouse presses, F1, Tab and activation.
#include "platform/win32/Native.h"

namespace vernisel {

Key KeyOf(int virtualKey) {
    switch (virtualKey) {
    case VK_ESCAPE:
        return Key::Escape;
    case VK_RETURN:
        return Key::Enter;
    case VK_F1:
        return Key::F1;
    case VK_UP:
        return Key::Up;
    case VK_DOWN:
        return Key::Down;
    default:
        return Key::Other;
    }
}

void ConnectFormEvents(Form& owner, win32::Form& form) {
    // The close box, Alt+F4 and the Win32 form's Close(): the form's closing rules.
    form.OnCloseRequest = [&owner] { owner.Close(); };
    form.OnKeyDown = [&owner](int virtualKey) {
        if (owner.OnKeyDown) {
            owner.OnKeyDown(KeyOf(virtualKey));
        }
    };
    form.OnMouseDown = [&owner] {
        if (owner.OnMouseDown) {
            owner.OnMouseDown();
        }
    };
    form.OnHelp = [] {
        if (Application != nullptr) {
            Application->ShowHelp();
        }
    };
    form.OnTab = [&owner](bool forward) { return owner.FocusNext(forward); };
    form.OnActivatedWithoutFocus = [&owner] { owner.FocusFirstControl(); };
}

} // namespace vernisel
