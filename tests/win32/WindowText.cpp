// Reads what a shown message box says, for the window tests under Wine: its text and
// its buttons are Win32 controls, which the X server sees only as pixels.
//
//   vernisel-window-text CAPTION
//
// For each shown dialog box (window class "#32770") captioned CAPTION, of any
// program: one line per control, its class, a tab and its text in UTF-8 (a line
// break as "\n", a backslash as "\\"), then a line "--". Status 1 when there is none.
//
//   vernisel-window-text --lists CAPTION
//
// The items of the shown list boxes (with strings) of the windows captioned CAPTION.
//
//   vernisel-window-text --focus CAPTION
//
// Where the keyboard's focus is in the shown window captioned CAPTION that has it, as
// its thread keeps it: "control", a tab, the control's class, a tab, its place in the
// window's client area "X,Y", a tab and its text; "window" when the window itself has
// it. Status 1 when no such window has the focus.

#include "utf16/Utf16.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <windows.h>

using vernisel::Utf8;

namespace {

struct Search {
    std::wstring caption;
    std::string found;
};

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// The control's own answer to WM_GETTEXT, which is marshalled between processes.
std::wstring TextOf(HWND window) {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
    std::wstring text(length + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 5000, &got);
    text.resize(got);
    return text;
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out += c;
        }
    }
    return out;
}

BOOL CALLBACK ListControl(HWND control, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    search->found += Utf8(ClassOf(control)) + "\t" + Escaped(Utf8(TextOf(control))) + "\n";
    return TRUE;
}

BOOL CALLBACK ListBox(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    if (IsWindowVisible(window) && ClassOf(window) == L"#32770" &&
        TextOf(window) == search->caption) {
        EnumChildWindows(window, ListControl, data);
        search->found += "--\n";
    }
    return TRUE;
}

BOOL CALLBACK ListItems(HWND control, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    if (ClassOf(control) != L"ListBox" || !IsWindowVisible(control)) {
        return TRUE;
    }
    DWORD_PTR count = 0;
    SendMessageTimeoutW(control, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count);
    for (DWORD_PTR i = 0; i < count; ++i) {
        DWORD_PTR length = 0;
        SendMessageTimeoutW(control, LB_GETTEXTLEN, i, 0, SMTO_ABORTIFHUNG, 5000, &length);
        std::wstring text(length + 1, L'\0');
        DWORD_PTR got = 0;
        SendMessageTimeoutW(control, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()),
                            SMTO_ABORTIFHUNG, 5000, &got);
        text.resize(got);
        search->found += "item\t" + Escaped(Utf8(text)) + "\n";
    }
    search->found += "--\n";
    return TRUE;
}

BOOL CALLBACK Lists(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    if (IsWindowVisible(window) && TextOf(window) == search->caption) {
        EnumChildWindows(window, ListItems, data);
    }
    return TRUE;
}

BOOL CALLBACK Focus(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    if (!IsWindowVisible(window) || TextOf(window) != search->caption) {
        return TRUE;
    }
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) == FALSE ||
        info.hwndFocus == nullptr) {
        return TRUE;
    }
    if (info.hwndFocus == window) {
        search->found = "window\n";
        return FALSE;
    }
    if (IsChild(window, info.hwndFocus) == FALSE) {
        return TRUE;
    }
    RECT place{};
    GetWindowRect(info.hwndFocus, &place);
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&place), 2);
    search->found = "control\t" + Utf8(ClassOf(info.hwndFocus)) + "\t" +
                    std::to_string(place.left) + "," + std::to_string(place.top) + "\t" +
                    Escaped(Utf8(TextOf(info.hwndFocus))) + "\n";
    return FALSE;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // With --lists: the items of every shown list box in the windows captioned CAPTION,
    // one line "item", a tab and the text each, then "--" after each list.
    if (argc == 3 && std::wstring(argv[1]) == L"--lists") {
        Search search{argv[2], {}};
        EnumWindows(Lists, reinterpret_cast<LPARAM>(&search));
        _setmode(_fileno(stdout), _O_BINARY);
        std::fwrite(search.found.data(), 1, search.found.size(), stdout);
        return search.found.empty() ? 1 : 0;
    }
    if (argc == 3 && std::wstring(argv[1]) == L"--focus") {
        Search search{argv[2], {}};
        EnumWindows(Focus, reinterpret_cast<LPARAM>(&search));
        _setmode(_fileno(stdout), _O_BINARY);
        std::fwrite(search.found.data(), 1, search.found.size(), stdout);
        return search.found.empty() ? 1 : 0;
    }
    if (argc != 2) {
        std::fputs("usage: vernisel-window-text [--lists|--focus] CAPTION\n", stderr);
        return 2;
    }
    Search search{argv[1], {}};
    EnumWindows(ListBox, reinterpret_cast<LPARAM>(&search));
    _setmode(_fileno(stdout), _O_BINARY);
    std::fwrite(search.found.data(), 1, search.found.size(), stdout);
    return search.found.empty() ? 1 : 0;
}
