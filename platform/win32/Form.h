#pragma once

#include "platform/win32/Window.h"

#include <memory>
#include <utility>
#include <vector>

namespace vernisel::win32 {

class PopupMenu;

// The font the windows were laid out for: "MS Sans Serif", 8 point (height -11).
inline constexpr int kFormFontHeight = -11;

// A top-level window of the program: a fixed client size, centred on the desktop, the
// window colour and font and a context menu. Asked to close, it tells its owner, whose
// rules decide (the platform layer's, platform/FormClosing.cpp). Owns its controls.
class Form : public Window {
public:
    enum class Border {
        Dialog,     // fixed size, caption with close box only: no minimise or maximise
        ToolWindow, // small caption, close box only
    };

    explicit Form(Border border = Border::Dialog);
    ~Form() override;

    void SetCaption(std::string_view caption) { SetText(caption); }
    // The layouts' pixels are those of a 96 DPI screen: this many pixels of the
    // system's DPI (the program is aware of it, see its manifest).
    int Scaled(int pixels) const { return MulDiv(pixels, dpi_, 96); }
    Bounds Scaled(const Bounds& bounds) const {
        return {Scaled(bounds.left), Scaled(bounds.top), Scaled(bounds.width),
                Scaled(bounds.height)};
    }

    // Sizes the window so that its client area has this size (scaled), and centres it.
    void SetClientSize(int width, int height);
    SIZE ClientSize() const;
    void SetColor(ColorValue color);
    ColorValue Color() const { return color_; }

    // The form's font, set on every control made on it.
    HFONT Font() const { return font_; }
    // The face the form's font really has: "MS Sans Serif" where the system has it with
    // Cyrillic letters (at 96 DPI), else the first such of a few faces of about its size.
    const std::string& FontFace() const { return fontFace_; }
    // A font of the form's face at another height (pixels at 96 DPI, negative as in
    // LOGFONT), owned by the form.
    HFONT MakeFont(int height, bool bold);
    // The same at a height in the screen's pixels.
    HFONT MakeScreenFont(int height, bool bold);

    // Shown on right click (or the menu key) anywhere on the form. Not owned.
    void SetPopupMenu(PopupMenu* menu) { popupMenu_ = menu; }
    PopupMenu* Popup() const { return popupMenu_; }
    // Non-zero: F1 on the form runs OnHelp (the platform layer opens the help page).
    void SetHelpContext(int context) { helpContext_ = context; }
    int HelpContext() const { return helpContext_; }

    void Show();
    void Hide();
    // Asks the form to close, as its close box does.
    void Close();

    // The system asks to close the form: its close box, Alt+F4 or Close(). The form
    // stays as it is; the handler decides.
    std::function<void()> OnCloseRequest;
    // The handlers of platform/Form.h, which documents them; the key is the system's
    // virtual key here. Each runs through RunHandler.
    std::function<void(int virtualKey)> OnKeyDown;
    std::function<void()> OnMouseDown;
    std::function<void()> OnHelp;
    // Tab (forward) or Shift+Tab: true when the focus was moved. Unset, the dialog
    // manager moves it.
    std::function<bool(bool forward)> OnTab;
    // The form was activated and has no control to give its focus back to.
    std::function<void()> OnActivatedWithoutFocus;

    // The child that has the form's focus: the system's focus while the form is active,
    // else the one it gets back when activated again; null for none.
    HWND FocusedChild() const;
    // Gives a child the focus (the form itself for null), now when the form is active,
    // else when it is activated again, with the focus shown.
    void FocusControl(HWND child);

    // Makes a control owned by the form, the first made at the bottom of the z-order.
    template <class C, class... Args> C* Add(Args&&... args) {
        auto control = std::make_unique<C>(*this, std::forward<Args>(args)...);
        C* raw = control.get();
        controls_.push_back(std::move(control));
        return raw;
    }

    // For the message loop: a key for this form before the focused control gets it.
    // True when the key was used up (F1 for help).
    bool PreviewKey(WPARAM virtualKey);
    // A control id no other control of this form has.
    int NextControlId() { return nextControlId_++; }

    static const wchar_t* ClassName();

protected:
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend LRESULT CALLBACK FormProc(HWND, UINT, WPARAM, LPARAM);
    void ChooseFont();
    HBRUSH ColorForControl(HWND control, HDC dc);

    std::vector<std::unique_ptr<Window>> controls_;
    std::vector<HFONT> fonts_;
    HFONT font_ = nullptr;
    std::string fontFace_;
    ColorValue color_ = kFormColor;
    int dpi_ = 96;
    HBRUSH brush_ = nullptr;
    PopupMenu* popupMenu_ = nullptr;
    int helpContext_ = 0;
    int nextControlId_ = 1000; // clear of IDOK and IDCANCEL
    // The child with the focus when the form was last deactivated, as a dialog keeps it.
    HWND savedFocus_ = nullptr;
};

} // namespace vernisel::win32
