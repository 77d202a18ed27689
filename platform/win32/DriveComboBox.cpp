/*
 * Fills a drop-down box with the system's drive roots, draws its entries, and keeps it and a
 * folder list in step. LogicalDrives feeds the constructor, which builds the list of roots, the
 * list of display texts and the box's items in one shared order, so one index serves all three. A
 * choice runs through OnCommand and SetDrive to the folder list, while FollowFolder only moves the
 * selection. The classes in the outer namespace forward to the win32 ones.
 */
#include "platform/FileControls.h"
#include "platform/win32/Adapter.h"
#include "platform/win32/DriveStrings.h"
#include "platform/win32/FileControls.h"

#include <algorithm>
#include <commctrl.h>
#include <cwctype>

namespace vernisel::win32 {

std::vector<std::string> DriveComboBox::LogicalDrives() {
    std::wstring buffer(256, L'\0');
    DWORD length = GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data());
    // When the buffer is too small the call returns the size it needs; otherwise the length
    // without the list's final NUL. "C:\" and "D:\" give 8, four characters each with their own
    // NULs. A failure gives 0, and so no roots.
    if (length > buffer.size()) {
        buffer.resize(length);
        length = GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data());
    }
    buffer.resize(std::min<std::size_t>(length, buffer.size()));
    std::vector<std::string> roots;
    for (const std::wstring& root : SplitDriveStrings(buffer)) {
        roots.push_back(Utf8(root));
    }
    return roots;
}

namespace {

// "c:" with the volume label in brackets where a fixed drive has one: asking a
// removable or network drive could wait for a disk or the network.
std::string DriveText(const std::string& root) {
    const std::wstring wide = Wide(root);
    std::wstring text = wide.substr(0, 2);
    for (wchar_t& c : text) {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    // Both calls take the whole root with its backslash, not the shortened text. "C:\" labelled
    // Data becomes "c: [Data]"; with no label, or when the query fails, it stays "c:".
    if (GetDriveTypeW(wide.c_str()) == DRIVE_FIXED) {
        wchar_t label[MAX_PATH + 1] = {};
        if (GetVolumeInformationW(wide.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr,
                                  nullptr, 0) != FALSE &&
            label[0] != L'\0') {
            text += L" [";
            text += label;
            text += L"]";
        }
    }
    return Utf8(text);
}

// An empty chain gives an empty string, which matches no drive in FollowFolder.
std::string RootOf(const std::string& folder) {
    const std::vector<std::string> chain = FolderChain(folder, PathStyle::Windows);
    return chain.empty() ? std::string() : chain.front();
}

// TRUE ignores case, so "c:\" and "C:\" are the same root.
bool SameRoot(const std::string& a, const std::string& b) {
    return CompareStringOrdinal(Wide(a).c_str(), -1, Wide(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

} // namespace

DriveComboBox::DriveComboBox(Form& parent, const Bounds& bounds)
    : Control(parent, WC_COMBOBOXW,
              WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 0,
              // The height given is that of the closed box; the list drops below it.
              Bounds{bounds.left, bounds.top, bounds.width, bounds.height + 160}),
      drives_(LogicalDrives()) {
    // The style has no CBS_SORT, so items stay in the order they are added; sorting them would
    // make Drive() return the wrong root.
    for (const std::string& root : drives_) {
        texts_.push_back(DriveText(root));
        SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(texts_.back()).c_str()));
    }
    // The closed box as high as given: the selection field is the height less the
    // edge.
    SendMessageW(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                 parent.Scaled(bounds.height) - 6);
    SendMessageW(hwnd_, CB_SETITEMHEIGHT, 0, parent.Scaled(16));
}

void DriveComboBox::SetColor(ColorValue color) {
    color_ = color;
    if (brush_ != nullptr) {
        DeleteObject(brush_);
    }
    brush_ = CreateSolidBrush(color);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

// With nothing chosen the box answers CB_ERR, which is -1, and the result is an empty string.
std::string DriveComboBox::Drive() const {
    const auto index = SendMessageW(hwnd_, CB_GETCURSEL, 0, 0);
    return index >= 0 && static_cast<std::size_t>(index) < drives_.size()
               ? drives_[static_cast<std::size_t>(index)]
               : std::string();
}

// CB_SETCURSEL sends no CBN_SELCHANGE, so this cannot come back through OnCommand. A folder on no
// listed drive leaves the selection as it was.
void DriveComboBox::FollowFolder(const std::string& folder) {
    const std::string root = RootOf(folder);
    for (std::size_t i = 0; i < drives_.size(); ++i) {
        if (SameRoot(drives_[i], root)) {
            SendMessageW(hwnd_, CB_SETCURSEL, i, 0);
            return;
        }
    }
}

void DriveComboBox::SetDrive(const std::string& root) {
    FollowFolder(root);
    if (folderList_ == nullptr) {
        return;
    }
    // The drive's current folder, as the system keeps one per drive ("D:" alone).
    std::wstring drive = Wide(root.substr(0, 2));
    std::wstring current(MAX_PATH, L'\0');
    const DWORD length = GetFullPathNameW(drive.c_str(), static_cast<DWORD>(current.size()),
                                          current.data(), nullptr);
    std::string folder = root;
    // Zero means failure, and a length not below the buffer's size means the path did not fit;
    // either way the root itself is opened. If D: was last in "D:\Work", asking for "D:" gives
    // that folder.
    if (length > 0 && length < current.size()) {
        current.resize(length);
        folder = Utf8(current);
        const std::vector<std::string> chain = FolderChain(folder, PathStyle::Windows);
        folder = chain.empty() ? root : chain.back();
    }
    folderList_->SetDirectory(folder);
}

void DriveComboBox::OnCommand(WORD code) {
    if (code == CBN_SELCHANGE) {
        // The selection has already changed when this notification comes, so Drive() is the new
        // root.
        const std::string root = Drive();
        RunHandler([this, root] { SetDrive(root); });
    }
}

HBRUSH DriveComboBox::OnColor(HDC dc) {
    if (brush_ == nullptr) {
        return nullptr;
    }
    SetBkColor(dc, color_);
    return brush_;
}

void DriveComboBox::OnDrawItem(const DRAWITEMSTRUCT& item) {
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const bool inField = (item.itemState & ODS_COMBOBOXEDIT) != 0;
    HBRUSH fill = selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : brush_;
    if (fill == nullptr) {
        fill = GetSysColorBrush(COLOR_WINDOW);
    }
    FillRect(item.hDC, &item.rcItem, fill);
    // The item number is -1 when the box is empty or nothing is selected; the background is
    // painted by then, and there is no text to draw.
    if (item.itemID == static_cast<UINT>(-1) || item.itemID >= texts_.size()) {
        return;
    }
    ::SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SetBkMode(item.hDC, TRANSPARENT);
    RECT text = item.rcItem;
    text.left += 2;
    const std::wstring wide = Wide(texts_[item.itemID]);
    // DT_NOPREFIX keeps an "&" in a volume label from turning into an underline.
    DrawTextW(item.hDC, wide.c_str(), static_cast<int>(wide.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (inField && (item.itemState & ODS_FOCUS) != 0) {
        DrawFocusRect(item.hDC, &item.rcItem);
    }
}

} // namespace vernisel::win32

namespace vernisel {

DriveComboBox::DriveComboBox(Form& parent, const Bounds& bounds)
    : Control(parent, win32::Made(win32::FormOf(parent).Add<win32::DriveComboBox>(bounds))) {}

// Links both ways: the box needs the list to move it, and the list needs the box to show its
// drive.
void DriveComboBox::SetFolderList(FolderList* list) {
    auto* folders = win32::As<win32::FolderList>(list);
    win32::As<win32::DriveComboBox>(this)->SetFolderList(folders);
    folders->SetDriveComboBox(win32::As<win32::DriveComboBox>(this));
}

void DriveComboBox::SetColor(ColorValue color) {
    win32::As<win32::DriveComboBox>(this)->SetColor(color);
}

std::string DriveComboBox::Drive() const {
    return win32::As<win32::DriveComboBox>(this)->Drive();
}

void DriveComboBox::SetDrive(const std::string& root) {
    win32::As<win32::DriveComboBox>(this)->SetDrive(root);
}

} // namespace vernisel
