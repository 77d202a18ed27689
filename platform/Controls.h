#pragma once

#include "platform/Form.h"
#include "platform/Types.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vernisel {

// A control on a form: made visible at its place, in the form's font. The form owns it.
class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Form& Parent() const { return parent_; }
    // Disabled or hidden while it has the focus, the control first hands the focus on
    // to the next control in the form's tab order (Form::FocusNext), as a dialog does.
    void SetEnabled(bool enabled);
    bool Enabled() const;
    void SetVisible(bool visible);
    bool Visible() const;
    void SetText(std::string_view text);
    std::string Text() const;
    // Gives the control the focus, drawn as the keyboard's; a form not active now gives
    // it the control when it is activated again.
    void SetFocus();
    // Whether the control has its form's focus (the focus the form has when active).
    bool Focused() const;
    // Whether Tab stops at the control when it is enabled and shown.
    bool TabStop() const;
    // Makes the font just small enough that the control's text shows whole within its
    // fixed size: the layouts were made for a narrower font than the systems have.
    // margin: pixels kept free beside the text, where the system does not know them.
    void FitText(int margin = 0);

    // The system's side: defined per system.
    struct Native;
    Native& GetNative() const { return *native_; }

protected:
    Control(Form& parent, std::unique_ptr<Native> native);

private:
    // The system's side of SetEnabled and SetVisible.
    void SetSystemEnabled(bool enabled);
    void SetSystemVisible(bool visible);

    Form& parent_;
    std::unique_ptr<Native> native_;
};

// Fits each control's text (Control::FitText), then gives them all the smallest of
// their fonts, so that texts of one kind (the links of a window) are drawn alike.
void FitTextAlike(std::initializer_list<Control*> controls);

class Button : public Control {
public:
    Button(Form& parent, const Bounds& bounds, std::string_view caption);
    std::function<void()> OnClick;
};

// A read-only heading: flat, a thin raised edge, the form's colour, no scroll bars.
class Memo : public Control {
public:
    // The lines, shown one under the other.
    Memo(Form& parent, const Bounds& bounds, const std::vector<std::string>& lines);
};

// A text that may take clicks; a press on it never reaches the form.
class Label : public Control {
public:
    Label(Form& parent, const Bounds& bounds, std::string_view caption);
    // A font of the form's face this many pixels high, bold or not.
    void SetFont(int pixelHeight, bool bold);
    void SetTextColor(ColorValue color);
    void SetHandCursor(bool hand);
    // A click: the button goes up over the label it went down on.
    std::function<void()> OnClick;
};

// A drawn frame behind other controls.
class Bevel : public Control {
public:
    enum class Shape { LoweredBox, Frame };
    Bevel(Form& parent, const Bounds& bounds, Shape shape);
};

class RadioButton : public Control {
public:
    // The first button of a group starts the group; the others join the one before.
    RadioButton(Form& parent, const Bounds& bounds, std::string_view caption,
                bool startsGroup = false);
    bool Checked() const;
    void SetChecked(bool checked);
    bool StartsGroup() const { return startsGroup_; }
    std::function<void()> OnClick;

private:
    bool startsGroup_;
};

// Shows a JPEG picture; the control takes the picture's size.
class Picture : public Control {
public:
    Picture(Form& parent, const Bounds& bounds);
    // False, and an empty picture, when the data does not decode.
    bool LoadJpeg(const std::string& data);
    bool HasPicture() const;
};

// A numeric field with up and down arrows. Digits, "+", "-", the decimal separator and
// control keys other than Enter pass; any other typed key is dropped with a beep. The
// arrows and the Up and Down keys step by one from the text as `read` reads it (0 when
// it does not), without limit. Pasted text is not filtered.
class SpinEdit : public Control {
public:
    SpinEdit(Form& parent, const Bounds& bounds, CountReader read);
    void StepBy(int delta);

    std::function<void()> OnChange;      // any change of the text
    std::function<void()> OnKeyRejected; // a typed key was dropped
};

// A context menu; one menu may serve several forms.
class PopupMenu {
public:
    class Item {
    public:
        explicit Item(std::string caption) : caption_(std::move(caption)) {}
        const std::string& Caption() const { return caption_; }
        std::function<void()> OnClick;

    private:
        std::string caption_;
    };

    PopupMenu();
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    // The item stays where it is for the menu's life.
    Item* AddItem(std::string caption);
    const std::vector<std::unique_ptr<Item>>& Items() const { return items_; }

    struct Native;
    Native& GetNative() const { return *native_; }

private:
    std::unique_ptr<Native> native_;
    std::vector<std::unique_ptr<Item>> items_;
};

} // namespace vernisel
