/*
 * Shows the chosen folder as an indented path from its root, with its subfolders one level below,
 * and keeps that view in step with the disk. Enter, a double click or a call to SetDirectory
 * chooses a folder in followed_; Refill then rebuilds items_, the rows of the list box and the
 * disk watches together. A watched change only starts a timer, and when that runs out FollowDisk
 * asks followed_ what has become of the folder. Row numbers of the list box serve as indexes into
 * items_ for drawing and opening, so the two must be filled in the same order. The second half
 * passes the calls of the platform-neutral FolderList on to the Win32 one.
 */
#include "listing/FileListing.h"
#include "platform/FileControls.h"
#include "platform/win32/Adapter.h"
#include "platform/win32/Application.h"
#include "platform/win32/FileControls.h"

#include <algorithm>
#include <commctrl.h>

namespace vernisel::win32 {

namespace {

// The list's own timer, which waits for a burst of changes on the disk to end.
constexpr UINT_PTR kSettleTimer = 1;

} // namespace

FolderList::FolderList(Form& parent, const Bounds& bounds, Lister subfolders)
    : Control(parent, WC_LISTBOXW,
              // The names are kept as strings too: typing a letter goes to a folder
              // with it, and the list can be read from outside (the tests under Wine).
              WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                  LBS_NOINTEGRALHEIGHT,
              WS_EX_CLIENTEDGE, bounds),
      subfolders_(subfolders ? std::move(subfolders) : Lister(ListSubfolders)) {
    // The bold font is the form's own with only the weight changed, so the chosen folder's name
    // keeps the face and height of the others.
    LOGFONTW font{};
    GetObjectW(parent.Font(), sizeof(font), &font);
    font.lfWeight = FW_BOLD;
    bold_ = CreateFontIndirectW(&font);
    // A burst of changes costs one look: each restarts the wait.
    onDiskChange_ = [this] { SetTimer(hwnd_, kSettleTimer, kSettleMs, nullptr); };
}

// The order matters: the watches hold the address of onDiskChange_, and the window draws with
// bold_ and brush_, so both uses end before the members and GDI objects go.
FolderList::~FolderList() {
    Unwatch();
    Destroy();
    DeleteObject(bold_);
    if (brush_ != nullptr) {
        DeleteObject(brush_);
    }
}

void FolderList::SetColor(ColorValue color) {
    color_ = color;
    if (brush_ != nullptr) {
        DeleteObject(brush_);
    }
    brush_ = CreateSolidBrush(color);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void FolderList::SetItemHeight(int height) {
    SendMessageW(hwnd_, LB_SETITEMHEIGHT, 0, parent_.Scaled(height));
    InvalidateRect(hwnd_, nullptr, TRUE);
}

// Tells a folder by its volume serial number and file index rather than by its path, so two paths
// can be compared as the same folder. Gives nothing for a path that cannot be opened or that is a
// file.
std::optional<FolderIdentity> FolderList::IdentityOf(const std::string& folder) {
    // Windows opens a directory this way only with FILE_FLAG_BACKUP_SEMANTICS. Sharing everything,
    // delete included, lets other programs rename or remove the folder while the handle is open.
    HANDLE file = CreateFileW(Wide(folder).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != FALSE &&
                       (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    CloseHandle(file);
    if (!known) {
        return std::nullopt;
    }
    // The index comes in two halves: a high part of 1 and a low part of 5 make 4294967301.
    return FolderIdentity{info.dwVolumeSerialNumber,
                          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) |
                              info.nFileIndexLow};
}

// Hands followed_ its two ways of asking the disk: the identity of a path and the names of its
// subfolders.
FolderLookup FolderList::Lookup() const {
    return {IdentityOf, subfolders_};
}

void FolderList::Unwatch() {
    Application* application = Application::Instance();
    for (HANDLE handle : watched_) {
        if (application != nullptr) {
            // The application lets go of the handle before it is closed, so it does not wait on a
            // dead one. Without an application the handles are still closed.
            application->Unwatch(handle);
        }
        FindCloseChangeNotification(handle);
    }
    watched_.clear();
}

void FolderList::Watch() {
    Unwatch();
    Application* application = Application::Instance();
    if (application == nullptr) {
        return;
    }
    // The folders above count too: renaming or removing one takes the chosen folder
    // with it, and the chosen folder itself hears nothing of it. A folder that has
    // gone cannot be watched; the folders above it tell when it is back.
    const std::vector<std::string> folders = followed_.Watched();
    // Only the last kMostWatched folders are watched; the test also keeps the unsigned subtraction
    // from wrapping. With a limit of 3 and five folders, first is 2 and folders 2, 3 and 4 are
    // taken.
    const std::size_t first = folders.size() > kMostWatched ? folders.size() - kMostWatched : 0;
    for (std::size_t i = first; i < folders.size(); ++i) {
        // FALSE leaves deeper levels out, and the filter lets through only folders made, renamed
        // or removed directly inside, so changes to files do not wake the list.
        HANDLE handle = FindFirstChangeNotificationW(Wide(folders[i]).c_str(), FALSE,
                                                     FILE_NOTIFY_CHANGE_DIR_NAME);
        if (handle != INVALID_HANDLE_VALUE) {
            watched_.push_back(handle);
            application->Watch(handle, &onDiskChange_);
        }
    }
}

void FolderList::FollowDisk() {
    if (IsWindowVisible(hwnd_) == FALSE) {
        return; // a window gone from the screen never changes what it chose
    }
    // Vanish, Move and Refresh each reach Refill, which sets the watches anew; Wait leaves the
    // rows and watches as they are.
    const FollowedFolder::Followed next = followed_.Follow(Lookup());
    switch (next.step) {
    case FollowedFolder::Step::Vanish:
        // The list keeps its last path, shown as missing, and says so once.
        Refill();
        if (fileList_ != nullptr) {
            fileList_->SetDirectory(followed_.Path());
        }
        if (OnChange) {
            RunHandler(OnChange);
        }
        return;
    case FollowedFolder::Step::Wait:
        return;
    case FollowedFolder::Step::Move:
        // Going through SetDirectory takes the drive box, the file list and OnChange along to the
        // folder's new place.
        SetDirectory(next.folder);
        return;
    case FollowedFolder::Step::Refresh:
        break;
    }
    // The same folder: its subfolders afresh, with the highlight kept.
    const std::string highlighted = HighlightedDirectory();
    // Read before Refill, which empties the list box and loses both the scroll position and the
    // highlight.
    const int top = static_cast<int>(SendMessageW(hwnd_, LB_GETTOPINDEX, 0, 0));
    Refill();
    // The highlight is found again by path, since a folder added or removed above it shifts the
    // row numbers. If its folder has gone, the highlight stays on the chosen folder, where Refill
    // put it.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].path == highlighted) {
            SendMessageW(hwnd_, LB_SETCURSEL, i, 0);
            break;
        }
    }
    // Comes after the selection, which may itself scroll the list to bring the row into view.
    SendMessageW(hwnd_, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(top, 0)), 0);
}

void FolderList::SetDirectory(const std::string& folder) {
    const std::vector<std::string> chain = FolderChain(folder, PathStyle::Windows);
    // A folder that has gone (or never was one) leaves the list where it was, shown
    // afresh, so the vanished entry disappears from it.
    const bool changed = followed_.ChooseIfThere(chain.empty() ? folder : chain.back(), Lookup());
    // From here on folder must not be read: OpenItem passes a path held in items_, and Refill
    // clears items_.
    Refill();
    if (driveComboBox_ != nullptr) {
        driveComboBox_->FollowFolder(followed_.Path());
    }
    if (fileList_ != nullptr) {
        fileList_->SetDirectory(followed_.Path());
    }
    // The handler runs last, so it finds the list, the drive box and the file list already on the
    // new folder. Choosing without a change still refreshes them but does not call it.
    if (changed && OnChange) {
        RunHandler(OnChange);
    }
}

void FolderList::Refill() {
    items_.clear();
    const std::vector<std::string> chain = FolderChain(followed_.Path(), PathStyle::Windows);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        std::string name = chain[i];
        // The root keeps its whole path as its name: nothing follows the last backslash of C:\, so
        // cutting there would leave an empty row.
        if (i > 0) {
            name = chain[i].substr(chain[i].find_last_of('\\') + 1);
        }
        // Only the chosen folder, the last of the chain, can carry the mark; the folders above it
        // are shown plain.
        const bool missing = followed_.Missing() && i + 1 == chain.size();
        if (missing) {
            name += missingMark_;
        }
        items_.push_back({chain[i], name, static_cast<int>(i), missing});
    }
    const int level = static_cast<int>(chain.size());
    for (const std::string& name : subfolders_(followed_.Path())) {
        items_.push_back({JoinFolder(followed_.Path(), name, PathStyle::Windows), name, level});
    }
    // Drawing is off while the rows are replaced, so the list does not flicker through its
    // half-filled states.
    SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0);
    for (const Item& item : items_) {
        SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item.name).c_str()));
    }
    // The highlight starts on the chosen folder.
    SendMessageW(hwnd_, LB_SETCURSEL, chain.empty() ? 0 : chain.size() - 1, 0);
    SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hwnd_, nullptr, TRUE);
    // The chosen path may have changed, and with it the folders to listen to.
    Watch();
}

// Gives LB_ERR, which is -1, when no row is selected; callers check the range before indexing
// items_.
int FolderList::Highlighted() const {
    return static_cast<int>(SendMessageW(hwnd_, LB_GETCURSEL, 0, 0));
}

std::string FolderList::HighlightedDirectory() const {
    const int index = Highlighted();
    return index >= 0 && static_cast<std::size_t>(index) < items_.size()
               ? items_[static_cast<std::size_t>(index)].path
               : followed_.Path();
}

// Asks the disk at the moment of the call instead of relying on what followed_ last saw. A file at
// that path does not count.
bool FolderList::Exists() const {
    const DWORD attributes = GetFileAttributesW(Wide(followed_.Path()).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void FolderList::OpenItem(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) {
        return;
    }
    SetDirectory(items_[static_cast<std::size_t>(index)].path);
}

std::optional<LRESULT> FolderList::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kSettleTimer) {
        // A Win32 timer repeats until killed; one look is wanted for each burst.
        KillTimer(hwnd_, kSettleTimer);
        RunHandler([this] { FollowDisk(); });
        return 0;
    }
    if (message == WM_GETDLGCODE && lParam != 0) {
        // Enter is the list's own key here, not the dialog's default button.
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if (key->message == WM_KEYDOWN && key->wParam == VK_RETURN) {
            // Default's answer is kept and only widened, so the list box goes on getting the other
            // keys it asks for. Enter then arrives below as WM_KEYDOWN.
            return DLGC_WANTMESSAGE | Default(message, wParam, lParam);
        }
    }
    if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        const int index = Highlighted();
        RunHandler([this, index] { OpenItem(index); });
        return 0;
    }
    return std::nullopt;
}

// The form forwards the list box's notifications here. A single click only moves the highlight; it
// takes a double click to open the folder.
void FolderList::OnCommand(WORD code) {
    if (code == LBN_DBLCLK) {
        const int index = Highlighted();
        RunHandler([this, index] { OpenItem(index); });
    }
}

// With no colour set, the null answer lets the form leave the list to the system's colours. The
// brush stays the list's own, and whoever receives it must not delete it.
HBRUSH FolderList::OnColor(HDC dc) {
    if (brush_ == nullptr) {
        return nullptr;
    }
    SetBkColor(dc, color_);
    return brush_;
}

namespace {

// A small folder: closed, or open for the chosen one; drawn for 96 DPI, at the form's
// scale.
void DrawFolder(HDC dc, const Form& form, int left, int top, bool open) {
    const auto at = [&](int x, int y) {
        return POINT{left + form.Scaled(x), top + form.Scaled(y)};
    };
    HPEN pen = CreatePen(PS_SOLID, form.Scaled(1), RGB(128, 96, 0));
    HBRUSH fill = CreateSolidBrush(open ? RGB(255, 240, 160) : RGB(240, 208, 96));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    const auto box = [&](POINT from, POINT to) { Rectangle(dc, from.x, from.y, to.x, to.y); };
    box(at(0, 2), at(6, 4)); // the tab
    box(at(0, 3), at(13, 11));
    if (open) {
        // The open folder's front flap leans out to x = 15, which still clears the name, drawn 17
        // units from the picture's left edge.
        const POINT lid[] = {at(2, 6), at(15, 6), at(12, 11), at(0, 11)};
        Polygon(dc, lid, 4);
    }
    // The old pen and brush go back first, because a GDI object should not be deleted while
    // selected into a device context.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(fill);
}

} // namespace

void FolderList::OnDrawItem(const DRAWITEMSTRUCT& draw) {
    const bool selected = (draw.itemState & ODS_SELECTED) != 0;
    FillRect(draw.hDC, &draw.rcItem, brush_ != nullptr ? brush_ : GetSysColorBrush(COLOR_WINDOW));
    // An empty list box that has the focus asks for item -1; it gets the background alone.
    if (draw.itemID == static_cast<UINT>(-1) || draw.itemID >= items_.size()) {
        return;
    }
    const Item& item = items_[draw.itemID];
    const bool chosen = item.path == followed_.Path();
    // Before scaling, each level adds 7 units to a margin of 2: level 3 puts the picture at 23 and
    // its name at 40.
    const int indent = draw.rcItem.left + parent_.Scaled(2 + item.level * 7);
    const int middle = (draw.rcItem.top + draw.rcItem.bottom) / 2;
    DrawFolder(draw.hDC, parent_, indent, middle - parent_.Scaled(6), chosen);
    RECT text = draw.rcItem;
    text.left = indent + parent_.Scaled(17);
    // A gone folder's mark is what matters in its line: it is written whole, in the
    // plain font, and the name before it gives up the room it lacks.
    std::wstring name = Wide(item.name);
    std::wstring missingMark;
    int markWidth = 0;
    HGDIOBJ oldFont = SelectObject(draw.hDC, parent_.Font());
    if (item.missing) {
        missingMark = Wide(missingMark_);
        // Refill put the mark at the end of the name, so cutting its length leaves the bare name.
        // This holds only while missingMark_ is the one the row was filled with.
        name.resize(name.size() - missingMark.size());
        SIZE size{};
        GetTextExtentPoint32W(draw.hDC, missingMark.c_str(), static_cast<int>(missingMark.size()),
                              &size);
        // The mark takes at most the whole room for text, so the name's room shrinks to nothing at
        // worst.
        markWidth = std::min(static_cast<int>(size.cx), static_cast<int>(text.right - text.left));
    }
    // Selected before measuring, as bold letters are wider than plain ones.
    SelectObject(draw.hDC, chosen ? bold_ : parent_.Font());
    RECT nameRoom = text;
    nameRoom.right -= markWidth;
    RECT measure = nameRoom;
    DrawTextW(draw.hDC, name.c_str(), static_cast<int>(name.size()), &measure,
              DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    // With text from 40 to 200 and a mark 50 wide, the name's room ends at 150. A name 130 wide is
    // cut there and the mark fills 150 to 200; a name 60 wide ends at 100 and the mark follows at
    // once.
    const LONG nameEnd = std::min(measure.right, nameRoom.right);
    // The highlight and focus rectangle cover the name and mark with a pixel on either side,
    // leaving the folder picture outside.
    RECT mark{text.left - 1, draw.rcItem.top, std::min(nameEnd + markWidth + 1, draw.rcItem.right),
              draw.rcItem.bottom};
    if (selected) {
        FillRect(draw.hDC, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    ::SetTextColor(draw.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SetBkMode(draw.hDC, TRANSPARENT);
    DrawTextW(draw.hDC, name.c_str(), static_cast<int>(name.size()), &nameRoom,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (!missingMark.empty()) {
        SelectObject(draw.hDC, parent_.Font());
        RECT markRoom{nameEnd, text.top, text.right, text.bottom};
        DrawTextW(draw.hDC, missingMark.c_str(), static_cast<int>(missingMark.size()), &markRoom,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if ((draw.itemState & ODS_FOCUS) != 0) {
        DrawFocusRect(draw.hDC, &mark);
    }
    SelectObject(draw.hDC, oldFont);
}

} // namespace vernisel::win32

namespace vernisel {

FolderList::FolderList(Form& parent, const Bounds& bounds)
    : Control(parent, win32::Made(win32::FormOf(parent).Add<win32::FolderList>(bounds))) {
    // OnChange is looked at when the event comes, so a handler set or replaced after construction
    // is still called.
    win32::As<win32::FolderList>(this)->OnChange = [this] {
        if (OnChange) {
            OnChange();
        }
    };
}

void FolderList::SetFileList(FileList* list) {
    win32::As<win32::FolderList>(this)->SetFileList(win32::As<win32::FileList>(list));
}

void FolderList::SetColor(ColorValue color) {
    win32::As<win32::FolderList>(this)->SetColor(color);
}

void FolderList::SetItemHeight(int height) {
    win32::As<win32::FolderList>(this)->SetItemHeight(height);
}

std::string FolderList::Directory() const {
    return win32::As<win32::FolderList>(this)->Directory();
}

void FolderList::SetDirectory(const std::string& folder) {
    win32::As<win32::FolderList>(this)->SetDirectory(folder);
}

std::string FolderList::HighlightedDirectory() const {
    return win32::As<win32::FolderList>(this)->HighlightedDirectory();
}

bool FolderList::DirectoryExists() const {
    return win32::As<win32::FolderList>(this)->Exists();
}

void FolderList::SetMissingWords(const std::string& mark, const std::string& /*tip*/) {
    // The Win32 list has no tip.
    win32::As<win32::FolderList>(this)->SetMissingMark(mark);
}

std::string FileSystemRoot() {
    // The root of the drive Windows is on.
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
    // A path such as C:\Windows gives its first three characters, C:\. A failed call returns 0
    // and, like a path without a drive letter, falls through to the fixed answer.
    if (length >= 3 && folder[1] == L':') {
        return Utf8(std::wstring_view(folder, 3));
    }
    return "C:\\";
}

} // namespace vernisel
