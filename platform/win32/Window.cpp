/*
 * Ties a C++ object to a window handle and carries messages between them. Attach stores the object
 * as a window property, which FromHandle reads back, and for controls also installs a subclass.
 * Messages then go through SubclassProc to the virtual OnMessage, and on to the default handling
 * if it returns no value. Destroy undoes all of this.
 */
#include "platform/win32/Window.h"

#include <commctrl.h>

namespace vernisel::win32 {
namespace {

constexpr const wchar_t* kWindowProperty = L"Vernisel.Window";

} // namespace

Window::~Window() {
    Destroy();
}

// The links are cut and hwnd_ cleared before DestroyWindow, because that call sends further
// messages, which must not reach an object that may be halfway through its destructor. A second
// call does nothing.
void Window::Destroy() {
    if (hwnd_ != nullptr) {
        if (subclassed_) {
            RemoveWindowSubclass(hwnd_, SubclassProc, 0);
        }
        RemovePropW(hwnd_, kWindowProperty);
        HWND hwnd = hwnd_;
        hwnd_ = nullptr;
        DestroyWindow(hwnd);
    }
}

Window* Window::FromHandle(HWND hwnd) {
    return hwnd == nullptr ? nullptr : static_cast<Window*>(GetPropW(hwnd, kWindowProperty));
}

void Window::Attach(HWND hwnd, bool subclass) {
    hwnd_ = hwnd;
    SetPropW(hwnd, kWindowProperty, this);
    if (subclass) {
        subclassed_ = SetWindowSubclass(hwnd, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
    }
}

std::optional<LRESULT> Window::OnMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    return std::nullopt;
}

LRESULT Window::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    // A subclassed control must go on to its original procedure, or it would lose its built-in
    // behaviour.
    return subclassed_ ? DefSubclassProc(hwnd_, message, wParam, lParam)
                       : DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK Window::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR /*id*/, DWORD_PTR self) {
    auto* window = reinterpret_cast<Window*>(self);
    if (window != nullptr && window->hwnd_ == hwnd) {
        if (const auto result = window->OnMessage(message, wParam, lParam)) {
            return *result;
        }
    }
    // Takes the hwnd passed in, since OnMessage may have cleared the member.
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

void Window::SetBounds(const Bounds& bounds) {
    SetWindowPos(hwnd_, nullptr, bounds.left, bounds.top, bounds.width, bounds.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

Bounds Window::GetBounds() const {
    RECT rect{};
    GetWindowRect(hwnd_, &rect);
    // GetParent also returns the owner of a top-level window, hence the WS_CHILD test. With the
    // parent's client area at (100, 80), a control at (112, 90) on screen gives (12, 10).
    if (HWND parent = GetParent(hwnd_);
        parent != nullptr && (GetWindowLongW(hwnd_, GWL_STYLE) & WS_CHILD) != 0) {
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    }
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

void Window::SetVisible(bool visible) {
    ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE);
}

bool Window::Visible() const {
    // The window's own flag: it stays set while a parent is hidden, unlike IsWindowVisible.
    return (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Window::SetEnabled(bool enabled) {
    EnableWindow(hwnd_, enabled ? TRUE : FALSE);
}

bool Window::Enabled() const {
    return IsWindowEnabled(hwnd_) != FALSE;
}

void Window::SetText(std::string_view text) {
    SetWindowTextW(hwnd_, Wide(text).c_str());
}

std::string Window::Text() const {
    const int length = GetWindowTextLengthW(hwnd_);
    // One more for the terminator; the resize then drops it and any excess, as the reported length
    // may be too large.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(hwnd_, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got));
    return Utf8(text);
}

void Window::SetFocus() {
    ::SetFocus(hwnd_);
}

} // namespace vernisel::win32
