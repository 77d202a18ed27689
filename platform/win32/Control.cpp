#include "platform/win32/Adapter.h"
#include "platform/win32/Controls.h"

#include <algorithm>
#include <commctrl.h>

namespace vernisel::win32 {

namespace {

// The system puts a new child below its earlier siblings, and takes mouse clicks by
// that order; here, as on the other system, a control lies above the earlier ones it
// overlaps (the destination's folder list over its file list, a button over the bevel
// that frames it). Controls that overlap none keep the order they were made in, which is
// also the order Tab goes through them.
void StackAboveEarlierOverlapped(HWND hwnd) {
    RECT mine;
    GetWindowRect(hwnd, &mine);
    for (HWND sibling = GetWindow(hwnd, GW_HWNDFIRST); sibling != nullptr && sibling != hwnd;
         sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        RECT theirs;
        RECT common;
        GetWindowRect(sibling, &theirs);
        if (IntersectRect(&common, &mine, &theirs) != FALSE) {
            HWND above = GetWindow(sibling, GW_HWNDPREV);
            SetWindowPos(hwnd, above != nullptr ? above : HWND_TOP, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            return;
        }
    }
}

} // namespace

Control::Control(Form& parent, const wchar_t* windowClass, DWORD style, DWORD exStyle,
                 const Bounds& bounds, std::string_view text)
    : parent_(parent), id_(parent.NextControlId()) {
    const Bounds place = parent.Scaled(bounds);
    HWND hwnd = CreateWindowExW(
        exStyle, windowClass, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style, place.left,
        place.top, place.width, place.height, parent.Handle(),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), GetModuleHandleW(nullptr), nullptr);
    Attach(hwnd, true);
    StackAboveEarlierOverlapped(hwnd);
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(parent.Font()), FALSE);
}

void Control::SetFont(int height, bool bold) {
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(parent_.MakeFont(height, bold)), TRUE);
}

namespace {

// How much room the text takes in the DC's font: the width of its widest line, and the
// height of its lines one under the other, the last without the room above its
// letters that only accents use.
SIZE TextExtent(HDC dc, const std::wstring& text) {
    int widest = 0;
    int lines = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find(L'\n', start);
        if (end == std::wstring::npos) {
            end = text.size();
        }
        std::size_t length = end - start;
        if (length > 0 && text[start + length - 1] == L'\r') {
            --length;
        }
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str() + start, static_cast<int>(length), &size);
        widest = std::max(widest, static_cast<int>(size.cx));
        ++lines;
        start = end + 1;
    }
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    return {widest, lines * metrics.tmHeight - metrics.tmInternalLeading};
}

} // namespace

SIZE Control::TextRoom(HDC /*dc*/) const {
    RECT client{};
    GetClientRect(hwnd_, &client);
    return {client.right, client.bottom};
}

void Control::FitText(int margin) {
    const std::wstring text = Wide(Text());
    auto* const current = reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0));
    LOGFONTW font{};
    GetObjectW(current, sizeof(font), &font);
    const int smallest = parent_.Scaled(-8);
    HDC dc = GetDC(hwnd_);
    for (int height = font.lfHeight;; ++height) {
        HFONT candidate = height == font.lfHeight
                              ? current
                              : parent_.MakeScreenFont(height, font.lfWeight >= FW_BOLD);
        // Set before measuring: an edit control's margins follow its font.
        SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(candidate), FALSE);
        HGDIOBJ old = SelectObject(dc, candidate);
        SIZE room = TextRoom(dc);
        room.cx -= margin;
        const SIZE needed = TextExtent(dc, text);
        SelectObject(dc, old);
        if ((needed.cx <= room.cx && needed.cy <= room.cy) || height >= smallest) {
            break;
        }
    }
    ReleaseDC(hwnd_, dc);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

} // namespace vernisel::win32

namespace vernisel {

Control::Control(Form& parent, std::unique_ptr<Native> native)
    : parent_(parent), native_(std::move(native)) {}

Control::~Control() = default;

void Control::SetSystemEnabled(bool enabled) {
    native_->control->SetEnabled(enabled);
}

bool Control::Enabled() const {
    return native_->control->Enabled();
}

void Control::SetSystemVisible(bool visible) {
    native_->control->SetVisible(visible);
}

bool Control::Visible() const {
    return native_->control->Visible();
}

void Control::SetText(std::string_view text) {
    native_->control->SetText(text);
}

std::string Control::Text() const {
    return native_->control->Text();
}

void Control::SetFocus() {
    win32::FormOf(parent_).FocusControl(native_->control->Handle());
}

bool Control::Focused() const {
    HWND focus = win32::FormOf(parent_).FocusedChild();
    HWND mine = native_->control->Handle();
    return focus != nullptr && (focus == mine || IsChild(mine, focus) != FALSE);
}

bool Control::TabStop() const {
    return (GetWindowLongW(native_->control->Handle(), GWL_STYLE) & WS_TABSTOP) != 0;
}

void Control::FitText(int margin) {
    native_->control->FitText(margin);
}

void FitTextAlike(std::initializer_list<Control*> controls) {
    // The fitted fonts differ only in height: the smallest is the one of fewest pixels.
    HFONT smallest = nullptr;
    LONG smallestHeight = 0;
    for (Control* control : controls) {
        control->FitText();
        auto* font = reinterpret_cast<HFONT>(
            SendMessageW(control->GetNative().control->Handle(), WM_GETFONT, 0, 0));
        LOGFONTW info{};
        GetObjectW(font, sizeof(info), &info);
        const LONG height = info.lfHeight < 0 ? -info.lfHeight : info.lfHeight;
        if (smallest == nullptr || height < smallestHeight) {
            smallest = font;
            smallestHeight = height;
        }
    }
    for (Control* control : controls) {
        HWND hwnd = control->GetNative().control->Handle();
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(smallest), TRUE);
    }
}

} // namespace vernisel
