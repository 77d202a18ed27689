#include "platform/win32/Form.h"

#include "platform/win32/Controls.h"
#include "platform/win32/FormRegistry.h"

#include <windowsx.h>

namespace vernisel::win32 {

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        static_cast<Form*>(create->lpCreateParams)->Attach(hwnd, false);
    }
    if (auto* form = static_cast<Form*>(Window::FromHandle(hwnd))) {
        if (const auto result = form->OnMessage(message, wParam, lParam)) {
            return *result;
        }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

const wchar_t* Form::ClassName() {
    static const wchar_t* const name = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = FormProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // The program's icon from its resources, where the exe has one.
        wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
        wc.lpszClassName = L"VernisellForm";
        RegisterClassExW(&wc);
        return wc.lpszClassName;
    }();
    return name;
}

Form::Form(Border border) {
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS;
    DWORD exStyle = WS_EX_CONTROLPARENT;
    if (border == Border::Dialog) {
        exStyle |= WS_EX_DLGMODALFRAME;
    } else {
        exStyle |= WS_EX_TOOLWINDOW;
    }
    brush_ = CreateSolidBrush(color_);
    HDC screen = GetDC(nullptr);
    dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    CreateWindowExW(exStyle, ClassName(), L"", style, CW_USEDEFAULT, CW_USEDEFAULT, 200, 100,
                    nullptr, nullptr, GetModuleHandleW(nullptr), this);
    ChooseFont();
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    if (FormRegistry* forms = FormRegistry::Current()) {
        forms->Add(this);
    }
}

Form::~Form() {
    if (FormRegistry* forms = FormRegistry::Current()) {
        forms->Remove(this);
    }
    // Controls go first, while their parent still exists.
    controls_.clear();
    Destroy();
    for (HFONT font : fonts_) {
        DeleteObject(font);
    }
    DeleteObject(brush_);
}

namespace {

struct FaceWanted {
    bool scalable = false; // an outline face, not one of bitmaps drawn for one size
    bool found = false;
};

int CALLBACK FaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD type, LPARAM data) {
    auto* wanted = reinterpret_cast<FaceWanted*>(data);
    if (wanted->scalable && (type & RASTER_FONTTYPE) != 0) {
        return 1; // go on: another of its kinds may be an outline face
    }
    wanted->found = true;
    return 0;
}

// Whether the system has the face with its Cyrillic letters: a face made of one file
// per code page (as "MS Sans Serif" is) may have only the Western one, and a face the
// system lacks is not listed even where the font mapper would give another for it.
bool HasCyrillicFace(const std::wstring& face, bool scalable) {
    LOGFONTW font{};
    font.lfCharSet = RUSSIAN_CHARSET;
    wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    FaceWanted wanted{scalable, false};
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(dc, &font, FaceFound, reinterpret_cast<LPARAM>(&wanted), 0);
    ReleaseDC(nullptr, dc);
    return wanted.found;
}

// The faces tried in turn: the one the windows were laid out for; the TrueType face
// Windows has in its place; the face of the system's dialogs since; then narrow ones,
// whose letters take about the room of the first one's where a system has none of the
// others (a Wine without its own fonts, whose font mapper would give a wide sans).
constexpr const wchar_t* kFaces[] = {L"MS Sans Serif", L"Microsoft Sans Serif",
                                     L"Tahoma",        L"DejaVu Sans Condensed",
                                     L"Arial Narrow",  L"Liberation Sans Narrow"};

} // namespace

void Form::ChooseFont() {
    // The first of the faces the system has with Cyrillic letters, and at a DPI other
    // than 96 one that scales: "MS Sans Serif" is a bitmap face, whose 8 points have
    // the layout's size only at 96 DPI. Else the face of the system's message font,
    // which is what dialogs use. Whatever the face, the captions are fitted to their
    // controls (Control::FitText).
    std::wstring face;
    for (const wchar_t* candidate : kFaces) {
        if (HasCyrillicFace(candidate, dpi_ != 96)) {
            face = candidate;
            break;
        }
    }
    if (face.empty()) {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof(metrics);
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
        face = metrics.lfMessageFont.lfFaceName;
    }
    fontFace_ = Utf8(face);
    font_ = MakeFont(kFormFontHeight, false);
}

HFONT Form::MakeFont(int height, bool bold) {
    return MakeScreenFont(Scaled(height), bold);
}

HFONT Form::MakeScreenFont(int height, bool bold) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    // The texts are Russian: a face made of one file per code page gives its Cyrillic
    // one only when asked for it.
    font.lfCharSet = RUSSIAN_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    wcsncpy(font.lfFaceName, Wide(fontFace_).c_str(), LF_FACESIZE - 1);
    HFONT handle = CreateFontIndirectW(&font);
    fonts_.push_back(handle);
    return handle;
}

void Form::SetClientSize(int width, int height) {
    RECT rect{0, 0, Scaled(width), Scaled(height)};
    AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_EXSTYLE)));
    const int outerWidth = rect.right - rect.left;
    const int outerHeight = rect.bottom - rect.top;
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    const int left = area.left + (area.right - area.left - outerWidth) / 2;
    const int top = area.top + (area.bottom - area.top - outerHeight) / 2;
    SetWindowPos(hwnd_, nullptr, left, top, outerWidth, outerHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE Form::ClientSize() const {
    RECT rect{};
    GetClientRect(hwnd_, &rect);
    return {rect.right, rect.bottom};
}

void Form::SetColor(ColorValue color) {
    color_ = color;
    DeleteObject(brush_);
    brush_ = CreateSolidBrush(color_);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void Form::Show() {
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
}

namespace {

// Windows hides the focus rectangle until a key is pressed in a window the mouse
// opened; here it is always shown, as the windows are worked by the keyboard too.
void ShowFocusRectangles(HWND form) {
    SendMessageW(form, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

bool CanTakeFocus(HWND form, HWND child) {
    return child != nullptr && IsWindow(child) != FALSE && IsChild(form, child) != FALSE &&
           IsWindowEnabled(child) != FALSE && IsWindowVisible(child) != FALSE;
}

} // namespace

HWND Form::FocusedChild() const {
    if (GetActiveWindow() != hwnd_) {
        return savedFocus_;
    }
    HWND focus = GetFocus();
    return focus != nullptr && IsChild(hwnd_, focus) != FALSE ? focus : nullptr;
}

void Form::FocusControl(HWND child) {
    savedFocus_ = child;
    if (GetActiveWindow() == hwnd_) {
        ::SetFocus(child != nullptr ? child : hwnd_);
    }
    ShowFocusRectangles(hwnd_);
}

void Form::Hide() {
    ShowWindow(hwnd_, SW_HIDE);
}

void Form::Close() {
    SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

bool Form::PreviewKey(WPARAM virtualKey) {
    if (virtualKey == VK_F1 && helpContext_ != 0) {
        if (OnHelp) {
            RunHandler(OnHelp);
        }
        return true;
    }
    // Alt+F4 closes the form whichever control has the focus: Wine's combo box takes
    // the system keys itself and drops all but Alt+Up and Alt+Down.
    if (virtualKey == VK_F4 && GetKeyState(VK_MENU) < 0) {
        PostMessageW(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    // Tab with neither Ctrl nor Alt; Shift goes back.
    if (virtualKey == VK_TAB && OnTab && GetKeyState(VK_CONTROL) >= 0 &&
        GetKeyState(VK_MENU) >= 0) {
        bool moved = false;
        const bool forward = GetKeyState(VK_SHIFT) >= 0;
        RunHandler([this, forward, &moved] { moved = OnTab(forward); });
        if (moved) {
            return true;
        }
    }
    if (OnKeyDown) {
        const int key = static_cast<int>(virtualKey);
        RunHandler([this, key] { OnKeyDown(key); });
    }
    return false;
}

HBRUSH Form::ColorForControl(HWND control, HDC dc) {
    if (Window* window = Window::FromHandle(control)) {
        if (HBRUSH brush = window->OnColor(dc)) {
            return brush;
        }
    }
    // Labels, radio buttons and read-only memos take the form's colour.
    SetBkColor(dc, color_);
    return brush_;
}

std::optional<LRESULT> Form::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        if (OnCloseRequest) {
            RunHandler(OnCloseRequest);
        }
        return 0;
    case WM_ACTIVATE:
        // As a dialog does: the focus is kept when the form goes inactive and given
        // back when it comes back, to the first control when the one kept cannot take
        // it any more. The system would give it to the form itself.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            savedFocus_ = focus != nullptr && IsChild(hwnd_, focus) != FALSE ? focus : nullptr;
            return 0;
        }
        if (HIWORD(wParam) != 0) {
            return std::nullopt; // minimised
        }
        if (CanTakeFocus(hwnd_, savedFocus_)) {
            ::SetFocus(savedFocus_);
        } else {
            savedFocus_ = nullptr;
            ::SetFocus(hwnd_);
            if (OnActivatedWithoutFocus) {
                RunHandler(OnActivatedWithoutFocus);
            }
        }
        ShowFocusRectangles(hwnd_);
        return 0;
    case WM_ERASEBKGND: {
        RECT rect{};
        GetClientRect(hwnd_, &rect);
        FillRect(reinterpret_cast<HDC>(wParam), &rect, brush_);
        return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
        HWND control = reinterpret_cast<HWND>(lParam);
        HDC dc = reinterpret_cast<HDC>(wParam);
        if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX) {
            // Editable fields and lists keep the system's colours unless they have
            // their own.
            Window* window = Window::FromHandle(control);
            HBRUSH brush = window != nullptr ? window->OnColor(dc) : nullptr;
            if (brush == nullptr) {
                // A combo box's drop-down list is a window of its own: ask the combo.
                COMBOBOXINFO info{};
                info.cbSize = sizeof(info);
                for (const auto& child : controls_) {
                    if (GetComboBoxInfo(child->Handle(), &info) != FALSE &&
                        info.hwndList == control) {
                        brush = child->OnColor(dc);
                        break;
                    }
                }
            }
            if (brush != nullptr) {
                return reinterpret_cast<LRESULT>(brush);
            }
            return std::nullopt;
        }
        return reinterpret_cast<LRESULT>(ColorForControl(control, dc));
    }
    case WM_COMMAND:
        if (lParam != 0) {
            if (Window* control = Window::FromHandle(reinterpret_cast<HWND>(lParam))) {
                control->OnCommand(HIWORD(wParam));
                return 0;
            }
        }
        if (LOWORD(wParam) == IDOK) {
            // Enter, from the dialog manager: as in a dialog, the focused push button is
            // the default one and is pressed.
            if (auto* button = dynamic_cast<Button*>(Window::FromHandle(GetFocus()))) {
                button->Click();
            }
        }
        return 0; // IDCANCEL from Esc: the form's OnKeyDown has had it
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (Window* control = Window::FromHandle(header->hwndFrom)) {
            return control->OnNotify(*header);
        }
        return std::nullopt;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (Window* control = Window::FromHandle(item->hwndItem)) {
            control->OnDrawItem(*item);
            return TRUE;
        }
        return std::nullopt;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (OnMouseDown) {
            RunHandler(OnMouseDown);
        }
        return 0;
    case WM_CONTEXTMENU:
        if (popupMenu_ != nullptr) {
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (at.x == -1 && at.y == -1) { // the menu key: at the form's corner
                at = {0, 0};
                ClientToScreen(hwnd_, &at);
            }
            popupMenu_->Popup(*this, at);
            return 0;
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace vernisel::win32
