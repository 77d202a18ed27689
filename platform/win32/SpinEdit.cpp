#include "platform/win32/Adapter.h"
#include "platform/win32/Controls.h"

#include <commctrl.h>

namespace vernisel::win32 {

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

} // namespace vernisel::win32

namespace vernisel {

SpinEdit::SpinEdit(Form& parent, const Bounds& bounds, CountReader read)
    : Control(parent,
              win32::Made(win32::FormOf(parent).Add<win32::SpinEdit>(bounds, std::move(read)))) {
    auto* edit = win32::As<win32::SpinEdit>(this);
    edit->OnChange = [this] {
        if (OnChange) {
            OnChange();
        }
    };
    edit->OnKeyRejected = [this] {
        if (OnKeyRejected) {
            OnKeyRejected();
        }
    };
}

void SpinEdit::StepBy(int delta) {
    win32::As<win32::SpinEdit>(this)->StepBy(delta);
}

} // namespace vernisel
