#pragma once

// The base of every window of the Win32 layer: a top-level form or a child control,
// with its messages dispatched to a virtual member. UTF-8 at the interface; Win32 is
// called with UTF-16, converted here explicitly.

#include "platform/Types.h"
#include "utf16/Utf16.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <windows.h>

namespace vernisel::win32 {

// Places and colours are the platform interface's own (a colour value is exactly a
// COLORREF).
using vernisel::Bounds;
using vernisel::ColorValue;

// Runs one event handler: an exception it raises ends the handler and goes to the
// application's error display; the program carries on. It runs through the runner
// handed in, the platform layer's RunHandler (platform/Application.h), so that every
// handler's error takes the one path to the one error display; with none handed in,
// the error is written to stderr.
void RunHandler(const std::function<void()>& handler) noexcept;
using HandlerRunner = void (*)(const std::function<void()>& handler) noexcept;
void SetHandlerRunner(HandlerRunner runner);

class Window {
public:
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    HWND Handle() const { return hwnd_; }
    // The Window that owns a handle; null for windows not made by this layer.
    static Window* FromHandle(HWND hwnd);

    void SetBounds(const Bounds& bounds);
    // For a control: its place in the parent's client area; for a form: on the screen.
    Bounds GetBounds() const;
    void SetVisible(bool visible);
    bool Visible() const;
    void SetEnabled(bool enabled);
    bool Enabled() const;
    void SetText(std::string_view text);
    std::string Text() const;
    void SetFocus();

protected:
    Window() = default;

    // Takes over a window just made: this object answers for it from now on. A
    // control's messages reach OnMessage through a subclass; a form's through its
    // window class (the form calls this from WM_NCCREATE).
    void Attach(HWND hwnd, bool subclass);

    // A message for this window. A value ends it; nothing passes it to the default
    // handling (Default()).
    virtual std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
    // Destroys the window now, and stops answering for it; the destructor does this
    // for windows still there.
    void Destroy();

    // Notifications the parent form passes back to the control they came from.
    friend class Form;
    virtual void OnCommand(WORD /*code*/) {}
    virtual std::optional<LRESULT> OnNotify(const NMHDR& /*header*/) { return std::nullopt; }
    // The brush for the control's background; null leaves it to the form.
    virtual HBRUSH OnColor(HDC /*dc*/) { return nullptr; }
    virtual void OnDrawItem(const DRAWITEMSTRUCT& /*item*/) {}

    HWND hwnd_ = nullptr;

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR self);
    bool subclassed_ = false;
};

} // namespace vernisel::win32
