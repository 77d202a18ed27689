#include "platform/win32/Controls.h"

#include <algorithm>
#include <commctrl.h>
#include <shlwapi.h>
#include <wincodec.h>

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

// Button

Button::Button(Form& parent, const Bounds& bounds, std::string_view caption)
    : Control(parent, WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, 0, bounds, caption) {}

void Button::Click() {
    if (Enabled() && OnClick) {
        RunHandler(OnClick);
    }
}

SIZE Button::TextRoom(HDC dc) const {
    // Inside the raised edge and the focus rectangle within it.
    SIZE room = Control::TextRoom(dc);
    room.cx -= 2 * (GetSystemMetrics(SM_CXEDGE) + parent_.Scaled(2));
    room.cy -= 2 * GetSystemMetrics(SM_CYEDGE);
    return room;
}

void Button::OnCommand(WORD code) {
    if (code == BN_CLICKED && OnClick) {
        RunHandler(OnClick);
    }
}

// Memo

namespace {

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text += "\r\n";
        }
        text += lines[i];
    }
    return text;
}

} // namespace

Memo::Memo(Form& parent, const Bounds& bounds, const std::vector<std::string>& lines)
    // ES_AUTOHSCROLL: a line too long is cut at the edge, not wrapped onto the next.
    : Control(parent, WC_EDITW, ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL, WS_EX_STATICEDGE,
              bounds, JoinLines(lines)) {}

std::optional<LRESULT> Memo::OnMessage(UINT message, WPARAM /*wParam*/, LPARAM lParam) {
    if (message == WM_CONTEXTMENU) {
        SendMessageW(parent_.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(parent_.Handle()),
                     lParam);
        return 0;
    }
    return std::nullopt;
}

SIZE Memo::TextRoom(HDC /*dc*/) const {
    // The formatting rectangle: the client area less the margins of the font.
    RECT rect{};
    SendMessageW(hwnd_, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    return {rect.right - rect.left, rect.bottom - rect.top};
}

std::vector<std::string> Memo::Lines() const {
    std::vector<std::string> lines;
    const std::string text = Text();
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) {
            return lines;
        }
        start = end + 2;
    }
}

// Label

Label::Label(Form& parent, const Bounds& bounds, std::string_view caption)
    // SS_NOTIFY: the label answers hit tests itself, so a press on it never reaches
    // the form. One line, never wrapped: a text too wide for the label would otherwise
    // break at its first blank and leave the label empty.
    : Control(parent, WC_STATICW, SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_NOTIFY, 0, bounds, caption) {
}

void Label::SetTextColor(ColorValue color) {
    textColor_ = color;
    InvalidateRect(hwnd_, nullptr, TRUE);
}

std::optional<LRESULT> Label::OnMessage(UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    if (message == WM_SETCURSOR && handCursor_) {
        ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    }
    return std::nullopt;
}

void Label::OnCommand(WORD code) {
    if (code == STN_CLICKED && OnClick) {
        RunHandler(OnClick);
    }
}

HBRUSH Label::OnColor(HDC dc) {
    if (textColor_) {
        ::SetTextColor(dc, *textColor_);
    }
    return nullptr; // the form's background
}

// Bevel

Bevel::Bevel(Form& parent, const Bounds& bounds, Shape shape)
    // Below the controls it frames, and clipped by them: it paints only where they are
    // not.
    : Control(parent, WC_STATICW, SS_OWNERDRAW | SS_NOTIFY | WS_CLIPSIBLINGS, 0, bounds),
      shape_(shape) {
    SetWindowPos(hwnd_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Bevel::OnDrawItem(const DRAWITEMSTRUCT& item) {
    RECT rect = item.rcItem;
    HBRUSH brush = CreateSolidBrush(parent_.Color());
    FillRect(item.hDC, &rect, brush);
    DeleteObject(brush);
    DrawEdge(item.hDC, &rect, shape_ == Shape::LoweredBox ? BDR_SUNKENOUTER : EDGE_ETCHED, BF_RECT);
}

// RadioButton

RadioButton::RadioButton(Form& parent, const Bounds& bounds, std::string_view caption,
                         bool startsGroup)
    : Control(parent, WC_BUTTONW, BS_AUTORADIOBUTTON | WS_TABSTOP | (startsGroup ? WS_GROUP : 0UL),
              0, bounds, caption) {}

bool RadioButton::Checked() const {
    return SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void RadioButton::SetChecked(bool checked) {
    if (!checked) {
        SendMessageW(hwnd_, BM_SETCHECK, BST_UNCHECKED, 0);
        return;
    }
    // As a click does: the others of the group go off.
    HWND parent = parent_.Handle();
    HWND first = hwnd_;
    while ((GetWindowLongW(first, GWL_STYLE) & WS_GROUP) == 0) {
        HWND previous = GetWindow(first, GW_HWNDPREV);
        if (previous == nullptr || GetParent(previous) != parent) {
            break;
        }
        first = previous;
    }
    for (HWND sibling = first; sibling != nullptr; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        if (sibling != first && (GetWindowLongW(sibling, GWL_STYLE) & WS_GROUP) != 0) {
            break;
        }
        if ((GetWindowLongW(sibling, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
            SendMessageW(sibling, BM_SETCHECK, sibling == hwnd_ ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
}

SIZE RadioButton::TextRoom(HDC dc) const {
    // Beside the round glyph (13 pixels at 96 DPI) and the gap after it, which the
    // system makes half a digit wide, or more.
    SIZE room = Control::TextRoom(dc);
    int digit = 0;
    GetCharWidth32W(dc, L'0', L'0', &digit);
    room.cx -= parent_.Scaled(13) + std::max(digit / 2, parent_.Scaled(3));
    return room;
}

void RadioButton::OnCommand(WORD code) {
    if (code == BN_CLICKED && OnClick) {
        RunHandler(OnClick);
    }
}

// Picture

namespace {

template <class T> struct Released {
    T* p = nullptr;
    ~Released() {
        if (p != nullptr) {
            p->Release();
        }
    }
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

// Decodes JPEG data into a 24-bit DIB at the form's scale of its size; null when it
// does not decode.
HBITMAP DecodeJpeg(const std::string& data, const Form& form) {
    if (data.empty()) {
        return nullptr;
    }
    Released<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(&factory)))) {
        return nullptr;
    }
    Released<IStream> stream;
    stream.p = SHCreateMemStream(reinterpret_cast<const BYTE*>(data.data()),
                                 static_cast<UINT>(data.size()));
    if (stream.p == nullptr) {
        return nullptr;
    }
    Released<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromStream(stream.p, &GUID_ContainerFormatJpeg,
                                                WICDecodeMetadataCacheOnDemand, &decoder))) {
        return nullptr;
    }
    Released<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, &frame))) {
        return nullptr;
    }
    Released<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone,
                                     nullptr, 0.0, WICBitmapPaletteTypeCustom))) {
        return nullptr;
    }
    UINT width = 0;
    UINT height = 0;
    if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0) {
        return nullptr;
    }
    // Drawn at the size its frame has on this screen.
    IWICBitmapSource* source = converter.p;
    Released<IWICBitmapScaler> scaler;
    const auto shownWidth = static_cast<UINT>(form.Scaled(static_cast<int>(width)));
    const auto shownHeight = static_cast<UINT>(form.Scaled(static_cast<int>(height)));
    if (shownWidth != width || shownHeight != height) {
        if (FAILED(factory->CreateBitmapScaler(&scaler)) ||
            FAILED(scaler->Initialize(converter.p, shownWidth, shownHeight,
                                      WICBitmapInterpolationModeFant))) {
            return nullptr;
        }
        source = scaler.p;
        width = shownWidth;
        height = shownHeight;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height); // top-down, as WIC gives rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) {
        return nullptr;
    }
    const UINT stride = (width * 3 + 3) & ~3U; // rows of a DIB end on four bytes
    if (FAILED(source->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits)))) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

} // namespace

Picture::Picture(Form& parent, const Bounds& bounds)
    : Control(parent, WC_STATICW, SS_BITMAP | SS_NOTIFY, 0, bounds) {}

Picture::~Picture() {
    if (bitmap_ != nullptr) {
        SendMessageW(hwnd_, STM_SETIMAGE, IMAGE_BITMAP, 0);
        DeleteObject(bitmap_);
    }
}

bool Picture::LoadJpeg(const std::string& data) {
    HBITMAP bitmap = DecodeJpeg(data, parent_);
    HBITMAP old = reinterpret_cast<HBITMAP>(
        SendMessageW(hwnd_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    // The control keeps the bitmap it was given; one it made itself would be returned
    // here and is ours to free as well.
    if (old != nullptr && old != bitmap) {
        DeleteObject(old);
    }
    if (bitmap_ != nullptr && bitmap_ != old) {
        DeleteObject(bitmap_);
    }
    bitmap_ = bitmap;
    return bitmap_ != nullptr;
}

SIZE Picture::PictureSize() const {
    BITMAP info{};
    if (bitmap_ == nullptr || GetObjectW(bitmap_, sizeof(info), &info) == 0) {
        return {0, 0};
    }
    return {info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight};
}

// ProgressBar

ProgressBar::ProgressBar(Form& parent, const Bounds& bounds)
    : Control(parent, PROGRESS_CLASSW, 0, 0, bounds) {
    SendMessageW(hwnd_, PBM_SETRANGE32, 0, 1000);
}

void ProgressBar::SetFraction(int thousandths) {
    const bool busy = thousandths < 0;
    if (busy != busy_) {
        busy_ = busy;
        const LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
        SetWindowLongW(hwnd_, GWL_STYLE, busy ? (style | PBS_MARQUEE) : (style & ~PBS_MARQUEE));
        SendMessageW(hwnd_, PBM_SETMARQUEE, busy ? TRUE : FALSE, 50);
    }
    if (!busy) {
        SendMessageW(hwnd_, PBM_SETPOS, static_cast<WPARAM>(std::min(thousandths, 1000)), 0);
    }
}

int ProgressBar::Fraction() const {
    return busy_ ? -1 : static_cast<int>(SendMessageW(hwnd_, PBM_GETPOS, 0, 0));
}

// SpinEdit

// The up-down control beside the edit: its notifications reach the spin edit.
struct SpinEdit::Arrows : Window {
    Arrows(SpinEdit& edit, HWND hwnd) : edit_(edit) { Attach(hwnd, true); }
    std::optional<LRESULT> OnNotify(const NMHDR& header) override {
        if (header.code == UDN_DELTAPOS) {
            const auto& change = reinterpret_cast<const NMUPDOWN&>(header);
            // The up arrow gives a negative delta with the default range.
            edit_.StepBy(change.iDelta < 0 ? 1 : -1);
            return TRUE; // the up-down keeps no position of its own
        }
        return std::nullopt;
    }
    SpinEdit& edit_;
};

namespace {

char32_t UserDecimalSeparator() {
    wchar_t separator[8] = {};
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) > 0 &&
        separator[0] != L'\0') {
        return separator[0];
    }
    return U'.';
}

} // namespace

SpinEdit::SpinEdit(Form& parent, const Bounds& bounds, CountReader read)
    : Control(parent, WC_EDITW, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, bounds, "0"),
      read_(std::move(read)), decimalSeparator_(UserDecimalSeparator()) {
    // Attached to the edit's right edge, inside the given width.
    upDown_ = CreateWindowExW(0, UPDOWN_CLASSW, L"",
                              WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 0, 0,
                              parent.Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(upDown_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(hwnd_), 0);
    arrows_ = std::make_unique<Arrows>(*this, upDown_);
    // The system gives the arrows a width for 96 DPI whatever the screen's (Wine: 13
    // pixels at every DPI); they take it at the screen's scale, and the field gives up
    // the room.
    const Bounds field = GetBounds();
    const Bounds arrows = arrows_->GetBounds();
    const int wanted = parent.Scaled(kArrowsWidth);
    if (arrows.width < wanted) {
        const int more = wanted - arrows.width;
        SetBounds({field.left, field.top, field.width - more, field.height});
        arrows_->SetBounds({arrows.left - more, arrows.top, wanted, arrows.height});
    }
}

SpinEdit::~SpinEdit() = default;

void SpinEdit::StepBy(int delta) {
    SetText(StepCountText(Text(), delta, read_));
}

std::optional<LRESULT> SpinEdit::OnMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_UP || wParam == VK_DOWN) {
            StepBy(wParam == VK_UP ? 1 : -1);
            return 0;
        }
        return std::nullopt;
    case WM_CHAR: {
        // Shortcuts (Ctrl+C, Ctrl+V ...) arrive as control characters and pass.
        if (!IsCountFieldChar(static_cast<char32_t>(wParam), decimalSeparator_)) {
            MessageBeep(MB_OK);
            if (OnKeyRejected) {
                RunHandler(OnKeyRejected);
            }
            return 0;
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

void SpinEdit::OnCommand(WORD code) {
    if (code == EN_CHANGE && OnChange) {
        RunHandler(OnChange);
    }
}

// PopupMenu

PopupMenu::PopupMenu() : menu_(CreatePopupMenu()) {}

PopupMenu::~PopupMenu() {
    DestroyMenu(menu_);
}

PopupMenu::Item* PopupMenu::AddItem(std::string caption) {
    items_.push_back(std::make_unique<Item>(Item{std::move(caption), {}}));
    AppendMenuW(menu_, MF_STRING, items_.size(), Wide(items_.back()->caption).c_str());
    return items_.back().get();
}

void PopupMenu::Popup(Form& owner, POINT screen) {
    // TPM_RETURNCMD: the choice comes back here rather than as a message to the owner.
    const auto chosen = static_cast<std::size_t>(
        TrackPopupMenu(menu_, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                       screen.x, screen.y, 0, owner.Handle(), nullptr));
    if (chosen >= 1 && chosen <= items_.size() && items_[chosen - 1]->OnClick) {
        RunHandler(items_[chosen - 1]->OnClick);
    }
}

} // namespace vernisel::win32
