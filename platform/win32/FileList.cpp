#include "listing/FileListing.h"
#include "platform/FileControls.h"
#include "platform/win32/Adapter.h"
#include "platform/win32/FileControls.h"

#include <algorithm>
#include <commctrl.h>

namespace vernisel::win32 {

FileList::FileList(Form& parent, const Bounds& bounds, FileLister files)
    : Control(parent, WC_LISTBOXW,
              WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NODATA |
                  WS_CLIPSIBLINGS,
              WS_EX_CLIENTEDGE, bounds),
      files_(files ? std::move(files) : FileLister(ListSourceFiles)) {
    // A list that draws its own items keeps the height it was made with, that of the
    // system's font: the rows as high as the form's font, as a list of strings has them.
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, parent.Font());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    SendMessageW(hwnd_, LB_SETITEMHEIGHT, 0, metrics.tmHeight);
}

void FileList::SetItemHeight(int height) {
    SendMessageW(hwnd_, LB_SETITEMHEIGHT, 0, parent_.Scaled(height));
}

void FileList::SetDirectory(const std::string& folder) {
    directory_ = folder;
    Update();
}

void FileList::Update() {
    // The old names go before the new ones are read.
    SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0);
    names_ = NameList();
    names_ = files_(directory_);
    SendMessageW(hwnd_, LB_SETCOUNT, names_.size(), 0);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

std::optional<LRESULT> FileList::OnMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    // A typed letter goes to the next name that begins with it, round the end, as in a
    // list of strings; a no-data list would do nothing.
    if (message != WM_CHAR || wParam < L' ' || names_.empty()) {
        return std::nullopt;
    }
    const wchar_t typed = static_cast<wchar_t>(wParam);
    const auto caret =
        static_cast<std::size_t>(std::max<LRESULT>(SendMessageW(hwnd_, LB_GETCARETINDEX, 0, 0), 0));
    for (std::size_t step = 1; step <= names_.size(); ++step) {
        const std::size_t i = (caret + step) % names_.size();
        // The first letter only: at most four bytes of UTF-8.
        const std::wstring first = Wide(names_[i].substr(0, 4));
        if (!first.empty() &&
            CompareStringOrdinal(first.c_str(), 1, &typed, 1, TRUE) == CSTR_EQUAL) {
            SendMessageW(hwnd_, LB_SETCURSEL, i, 0);
            break;
        }
    }
    return 0;
}

void FileList::OnDrawItem(const DRAWITEMSTRUCT& draw) {
    // As the system draws a list of strings: the name one pixel in, in the highlight's
    // colours when selected, grey when the list is disabled.
    const bool selected = (draw.itemState & ODS_SELECTED) != 0;
    FillRect(draw.hDC, &draw.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (draw.itemID < names_.size()) {
        const std::wstring name = Wide(names_[draw.itemID]);
        ::SetTextColor(draw.hDC, GetSysColor((draw.itemState & ODS_DISABLED) != 0 ? COLOR_GRAYTEXT
                                             : selected ? COLOR_HIGHLIGHTTEXT
                                                        : COLOR_WINDOWTEXT));
        SetBkMode(draw.hDC, TRANSPARENT);
        HGDIOBJ oldFont =
            SelectObject(draw.hDC, reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)));
        ExtTextOutW(draw.hDC, draw.rcItem.left + 1, draw.rcItem.top, ETO_CLIPPED, &draw.rcItem,
                    name.c_str(), static_cast<UINT>(name.size()), nullptr);
        SelectObject(draw.hDC, oldFont);
    }
    if ((draw.itemState & ODS_FOCUS) != 0) {
        DrawFocusRect(draw.hDC, &draw.rcItem);
    }
}

} // namespace vernisel::win32

namespace vernisel {

FileList::FileList(Form& parent, const Bounds& bounds)
    : Control(parent, win32::Made(win32::FormOf(parent).Add<win32::FileList>(bounds))) {}

void FileList::SetItemHeight(int height) {
    win32::As<win32::FileList>(this)->SetItemHeight(height);
}

std::string FileList::Directory() const {
    return win32::As<win32::FileList>(this)->Directory();
}

void FileList::SetDirectory(const std::string& folder) {
    win32::As<win32::FileList>(this)->SetDirectory(folder);
}

void FileList::Update() {
    win32::As<win32::FileList>(this)->Update();
}

const NameList& FileList::Names() const {
    return win32::As<win32::FileList>(this)->Names();
}

} // namespace vernisel
