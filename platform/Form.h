#pragma once

#include "platform/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vernisel {

class Control;
class PopupMenu;

// Base of the program's windows: a fixed client size, the window colour and font,
// centred on the desktop, and the closing rules (closing the main form ends the
// program; closing any other form hides it). Owns its controls.
class Form {
public:
    enum class Border {
        Dialog,     // fixed size, caption with close box only
        ToolWindow, // small caption, close box only
    };

    explicit Form(Border border = Border::Dialog);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Runs once the application has made the form (TApplication::CreateForm).
    virtual void FormCreate() {}

    void SetCaption(std::string_view caption);
    std::string Caption() const;
    // Sizes the window so that its client area has this size, fixes it and centres it.
    void SetClientSize(int width, int height);
    void SetColor(ColorValue color);
    // Shown on right click anywhere on the form. Not owned; one menu may serve several
    // forms.
    void SetPopupMenu(PopupMenu* menu);
    PopupMenu* Popup() const { return popupMenu_; }
    // Non-zero: F1 on the form opens the application's help file.
    void SetHelpContext(int context);
    int HelpContext() const;

    // Shows the form with the focus on its first control that takes it, unless one has
    // it already.
    void Show();
    void Hide();
    bool Visible() const;
    // The closing rules (platform/FormClosing.cpp): OnCloseQuery, then OnClose, then
    // the main form ends the program and any form is hidden. The close box and Alt+F4
    // take this road too: each system calls it when asked to close the form. True when
    // the form closed.
    bool Close();

    // Event handlers; each runs through RunHandler.
    // Asked first whenever the form is to close; false, or an error it raises, keeps
    // it open, and nothing else runs.
    std::function<bool()> OnCloseQuery;
    // Runs whenever the form closes; an error it raises keeps the form as it was.
    std::function<void()> OnClose;
    // A key pressed while the form is active and no control took it.
    std::function<void(Key key)> OnKeyDown;
    // A mouse button pressed on the form's own client area (not on a control).
    std::function<void()> OnMouseDown;

    // Makes a control on this form; the form owns it. Controls are made in z-order,
    // the first at the bottom.
    template <class C, class... Args> C* Add(Args&&... args) {
        auto control = std::make_unique<C>(*this, std::forward<Args>(args)...);
        C* raw = control.get();
        controls_.push_back(std::move(control));
        return raw;
    }

    // The keyboard's way through the controls, the same on every system (NextFocus in
    // platform/ControlRules.h): the controls in the order they were made, those that
    // take the focus. Moves the focus on (Tab) or back (Shift+Tab); false when no
    // control takes it.
    bool FocusNext(bool forward);
    // The control with the form's focus; null when none has it.
    Control* FocusedControl() const;
    // Gives the first control that takes the focus the focus, unless a control has it.
    void FocusFirstControl();

    // The system's side: defined per system.
    struct Native;
    Native& GetNative() const { return *native_; }

protected:
    // For a form whose system side is made by a subclass.
    explicit Form(std::unique_ptr<Native> native);

private:
    friend class Control;
    // Before the focused control is disabled or hidden: the focus goes on to the next
    // control that takes it, or to the form itself when none does, so that its keys
    // (Tab, Enter, Esc, F1) still reach it.
    void MoveFocusOff(const Control& leaving);
    // The system's side: the form takes the keyboard itself, no control has it.
    void FocusItself();
    // The system's side of Show: the window shown and made active.
    void ShowOnScreen();

    std::unique_ptr<Native> native_;
    std::vector<std::unique_ptr<Control>> controls_;
    PopupMenu* popupMenu_ = nullptr;
    // OnClose is running: a close it asks for itself is left to this one.
    bool closing_ = false;
};

} // namespace vernisel
