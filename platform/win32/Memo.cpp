/*
 * Shows lines of text in a read-only edit control. The constructor joins them with CRLF, the line
 * break such a control needs, and Lines splits the control's text at the same mark. The platform
 * layer's Memo only makes the Win32 one, which its form owns.
 */
#include "platform/win32/Adapter.h"
#include "platform/win32/Controls.h"

#include <commctrl.h>

namespace vernisel::win32 {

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
        // The form gets the message in place of the edit control, whose own menu would open
        // otherwise. lParam, the position, goes on unchanged.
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
        // For "ab\r\nc" the first end is 2 and the next start 4, leaving "c" as the last line. An
        // empty text gives one empty line, not none.
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) {
            return lines;
        }
        start = end + 2;
    }
}

} // namespace vernisel::win32

namespace vernisel {

Memo::Memo(Form& parent, const Bounds& bounds, const std::vector<std::string>& lines)
    : Control(parent, win32::Made(win32::FormOf(parent).Add<win32::Memo>(bounds, lines))) {}

} // namespace vernisel
