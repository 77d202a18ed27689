#pragma once

#include "platform/ControlRules.h"
#include "platform/win32/Form.h"

#include <memory>
#include <vector>

namespace vernisel::win32 {

// A child window of a form: made visible at its place, in the form's font.
class Control : public Window {
public:
    Form& Parent() const { return parent_; }
    int Id() const { return id_; }
    // A font of the form's face at another height (pixels, negative), bold or not.
    void SetFont(int height, bool bold);
    // Makes the font just small enough that every line of the text fits the room the
    // control gives it (TextRoom), less `margin` pixels of its width: the layouts were
    // made for "MS Sans Serif", and another face may be wider. Down to 8 pixels (at
    // 96 DPI) at most.
    void FitText(int margin);
    // The room for the text in the control's font of now (selected into dc): what is
    // left of the client area beside a check box's glyph, inside a button's edge or an
    // edit control's margins.
    virtual SIZE TextRoom(HDC dc) const;

protected:
    Control(Form& parent, const wchar_t* windowClass, DWORD style, DWORD exStyle,
            const Bounds& bounds, std::string_view text = {});

    Form& parent_;
    int id_;
};

class Button : public Control {
public:
    Button(Form& parent, const Bounds& bounds, std::string_view caption);
    void Click(); // as a press does
    SIZE TextRoom(HDC dc) const override;
    std::function<void()> OnClick;

protected:
    void OnCommand(WORD code) override;
};

// A read-only multi-line text: flat, a thin edge, the form's colour, no scroll bars.
class Memo : public Control {
public:
    // The lines, shown one under the other.
    Memo(Form& parent, const Bounds& bounds, const std::vector<std::string>& lines);
    std::vector<std::string> Lines() const;
    SIZE TextRoom(HDC dc) const override;

protected:
    // A right click shows the form's menu, not the edit control's own.
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A text that may take clicks: a link is blue with the hand cursor.
class Label : public Control {
public:
    Label(Form& parent, const Bounds& bounds, std::string_view caption);
    void SetTextColor(ColorValue color);
    void SetHandCursor(bool hand) { handCursor_ = hand; }
    // Takes a press itself either way: it never reaches the form.
    std::function<void()> OnClick;

protected:
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnCommand(WORD code) override;
    HBRUSH OnColor(HDC dc) override;

private:
    std::optional<ColorValue> textColor_;
    bool handCursor_ = false;
};

// A drawn frame behind other controls: a lowered box or an etched frame.
class Bevel : public Control {
public:
    enum class Shape { LoweredBox, Frame };
    Bevel(Form& parent, const Bounds& bounds, Shape shape);

protected:
    void OnDrawItem(const DRAWITEMSTRUCT& item) override;

private:
    Shape shape_;
};

class RadioButton : public Control {
public:
    // startsGroup as in platform/Controls.h.
    RadioButton(Form& parent, const Bounds& bounds, std::string_view caption,
                bool startsGroup = false);
    bool Checked() const;
    void SetChecked(bool checked);
    SIZE TextRoom(HDC dc) const override;
    std::function<void()> OnClick;

protected:
    void OnCommand(WORD code) override;
};

// Shows a JPEG picture, decoded by the system's imaging component (WIC); the control
// takes the picture's size, scaled as the form's layout is (a 100 x 129 picture is
// 150 x 194 pixels at 144 DPI).
class Picture : public Control {
public:
    Picture(Form& parent, const Bounds& bounds);
    ~Picture() override;
    // False, and an empty picture, when the data does not decode.
    bool LoadJpeg(const std::string& data);
    bool HasPicture() const { return bitmap_ != nullptr; }
    SIZE PictureSize() const;

private:
    HBITMAP bitmap_ = nullptr;
};

class ProgressBar : public Control {
public:
    ProgressBar(Form& parent, const Bounds& bounds);
    // Thousandths done; a negative value makes it a busy bar.
    void SetFraction(int thousandths);
    int Fraction() const;

private:
    bool busy_ = false;
};

// A numeric field with up and down arrows (an edit with an up-down control). Typed
// characters pass only as IsCountFieldChar has it; others are dropped with a beep. The
// arrows and the Up and Down keys step by one from the text as `read` reads it,
// without limit. Pasted text is not filtered.
class SpinEdit : public Control {
public:
    SpinEdit(Form& parent, const Bounds& bounds, CountReader read);
    ~SpinEdit() override;
    void StepBy(int delta);
    HWND UpDown() const { return upDown_; }

    std::function<void()> OnChange;      // any change of the text
    std::function<void()> OnKeyRejected; // a typed key was dropped

protected:
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnCommand(WORD code) override;

private:
    // The arrows' width at 96 DPI, as the system draws them there.
    static constexpr int kArrowsWidth = 13;
    struct Arrows;
    CountReader read_;
    HWND upDown_ = nullptr;
    std::unique_ptr<Arrows> arrows_;
    char32_t decimalSeparator_ = U'.';
};

// A context menu; one menu may serve several forms.
class PopupMenu {
public:
    struct Item {
        std::string caption;
        std::function<void()> OnClick;
    };

    PopupMenu();
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    // The item stays where it is for the menu's life.
    Item* AddItem(std::string caption);
    const std::vector<std::unique_ptr<Item>>& Items() const { return items_; }
    // Shows the menu at a point of the screen, over the form; runs the chosen item.
    void Popup(Form& owner, POINT screen);

private:
    HMENU menu_;
    std::vector<std::unique_ptr<Item>> items_;
};

} // namespace vernisel::win32
