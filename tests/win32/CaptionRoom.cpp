// Measures the captions of the program's windows against their controls, for the DPI
// tests under Wine: a font's handle is good only in the process that made it, so the
// windows are made here, as the program makes them at start-up.
//
//   vernisel-caption-room [--show]
//
// Prints, for each window, a line "formN client WxH at X,Y" (screen pixels) and for
// each control with a caption a line
//   formN <tab> class <tab> caption <tab> face height <tab> room WxH <tab> text WxH <tab> ok|CUT
// where the room is the part of the control the system draws the caption in (beside
// a radio button's or check box's glyph, inside a push button's edge, an edit
// control's formatting rectangle) and the text is the caption's extent in the
// control's font (the widest line; the lines' height, the last without its internal
// leading). A picture gives "formN picture WxH frame WxH", the count field's arrows
// "form2 arrows WxH", the About window's two links "form3 links <e-mail's font height>
// <home page's>". Status 1 when a caption is cut. With --show the three windows are
// then shown side by side at the top left of the screen, the destination's folder list
// in a new folder, "remove <folder>" is printed for the caller to remove it, "shown"
// once the list marks it as gone from the disk, and the program runs until it is ended.

#include "platform/Application.h"
#include "platform/win32/FileControls.h"
#include "platform/win32/Native.h"
#include "windows/Program.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"
#include "windows/Unit3.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>

using vernisel::Utf8;

namespace {

struct Measured {
    std::string line;
    bool cut = false;
};

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

SIZE ClientSize(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    return {rect.right, rect.bottom};
}

// The room the system leaves the caption, in the font selected into dc.
SIZE RoomOf(HWND control, HDC dc, int dpi) {
    SIZE room = ClientSize(control);
    const std::wstring kind = ClassOf(control);
    const auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
    if (kind == L"Edit") {
        RECT format{};
        SendMessageW(control, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        return {format.right - format.left, format.bottom - format.top};
    }
    if (kind != L"Button") {
        return room;
    }
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        // The glyph (12 pixels and its edge at 96 DPI, or the menus' check mark where
        // that is larger), then a gap of half a digit.
        int digit = 0;
        GetCharWidth32W(dc, L'0', L'0', &digit);
        const int glyph = std::max(GetSystemMetrics(SM_CXMENUCHECK), MulDiv(12, dpi, 96) + 1);
        room.cx -= glyph + digit / 2;
        return room;
    }
    default:
        // Within the raised edge, and the focus rectangle one pixel inside it.
        room.cx -= 2 * (GetSystemMetrics(SM_CXEDGE) + 1);
        room.cy -= 2 * GetSystemMetrics(SM_CYEDGE);
        return room;
    }
}

SIZE TextSize(HDC dc, const std::wstring& text) {
    LONG widest = 0;
    int lines = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(L'\n', start);
        std::wstring line = text.substr(start, end == std::wstring::npos ? end : end - start);
        if (!line.empty() && line.back() == L'\r') {
            line.pop_back();
        }
        SIZE size{};
        GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
        widest = std::max(widest, size.cx);
        ++lines;
        if (end == std::wstring::npos) {
            break;
        }
        start = end + 1;
    }
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    return {widest, lines * metrics.tmHeight - metrics.tmInternalLeading};
}

std::string Size(SIZE size) {
    return std::to_string(size.cx) + "x" + std::to_string(size.cy);
}

std::string Escaped(const std::wstring& text) {
    std::string out;
    for (char c : Utf8(text)) {
        out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out;
}

struct Walk {
    std::string form;
    int dpi = 96;
    std::vector<Measured> found;
};

BOOL CALLBACK MeasureControl(HWND control, LPARAM data) {
    auto* walk = reinterpret_cast<Walk*>(data);
    const std::wstring kind = ClassOf(control);
    const auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
    // Its own setting: a window not shown yet shows none of its controls.
    if ((style & WS_VISIBLE) == 0) {
        return TRUE;
    }
    if (kind == L"Static" && (style & SS_TYPEMASK) == SS_BITMAP) {
        auto* bitmap =
            reinterpret_cast<HBITMAP>(SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0));
        BITMAP info{};
        GetObjectW(bitmap, sizeof(info), &info);
        walk->found.push_back({walk->form + " picture " +
                                   Size({info.bmWidth, std::abs(info.bmHeight)}) + " frame " +
                                   Size(ClientSize(control)),
                               false});
        return TRUE;
    }
    const std::wstring text = TextOf(control);
    if (text.empty() || (kind != L"Button" && kind != L"Static" && kind != L"Edit")) {
        return TRUE;
    }
    auto* font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW logFont{};
    GetObjectW(font, sizeof(logFont), &logFont);
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    const SIZE room = RoomOf(control, dc, walk->dpi);
    const SIZE needed = TextSize(dc, text);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    const bool cut = needed.cx > room.cx || needed.cy > room.cy;
    walk->found.push_back({walk->form + "\t" + Utf8(kind) + "\t" + Escaped(text) + "\t" +
                               Utf8(face) + " " + std::to_string(logFont.lfHeight) + "\troom " +
                               Size(room) + "\ttext " + Size(needed) + "\t" + (cut ? "CUT" : "ok"),
                           cut});
    return TRUE;
}

HWND HandleOf(vernisel::Form* form) {
    return form->GetNative().form->Handle();
}

HWND HandleOf(const vernisel::Control* control) {
    return control->GetNative().control->Handle();
}

LONG FontHeightOf(HWND control) {
    auto* font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW info{};
    GetObjectW(font, sizeof(info), &info);
    return info.lfHeight < 0 ? -info.lfHeight : info.lfHeight;
}

// A folder the destination's list is shown in, then removed from the disk.
constexpr const wchar_t* kGoneFolderParent = L"C:\\Фото";
constexpr const wchar_t* kGoneFolder = L"C:\\Фото\\Мало";

std::string Placed(const std::string& name, HWND window) {
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return name + " client " + Size(ClientSize(window)) + " at " + std::to_string(origin.x) + "," +
           std::to_string(origin.y);
}

} // namespace

int main(int argc, char** argv) {
    const bool show = argc > 1 && std::strcmp(argv[1], "--show") == 0;
    _setmode(_fileno(stdout), _O_BINARY); // UTF-8 lines as they are
    vernisel::TApplication application(argc, argv);
    vernisel::StartUp();
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    std::printf("dpi %d\n", dpi);

    const std::pair<const char*, vernisel::Form*> forms[] = {
        {"form1", vernisel::Form1}, {"form2", vernisel::Form2}, {"form3", vernisel::Form3}};
    bool cut = false;
    // A window not shown yet has the same controls at the same places.
    for (const auto& [name, form] : forms) {
        Walk walk{name, dpi, {}};
        EnumChildWindows(HandleOf(form), MeasureControl, reinterpret_cast<LPARAM>(&walk));
        for (const Measured& measured : walk.found) {
            std::printf("%s\n", measured.line.c_str());
            cut = cut || measured.cut;
        }
    }
    RECT arrows{};
    GetWindowRect(
        static_cast<vernisel::win32::SpinEdit*>(vernisel::Form2->Edit1->GetNative().control)
            ->UpDown(),
        &arrows);
    std::printf("form2 arrows %s\n",
                Size({arrows.right - arrows.left, arrows.bottom - arrows.top}).c_str());
    std::printf("form3 links %ld %ld\n", FontHeightOf(HandleOf(vernisel::Form3->Label2)),
                FontHeightOf(HandleOf(vernisel::Form3->Label3)));
    if (show) {
        // Side by side, the About window under the other two.
        int left = 0;
        int bottom = 0;
        for (const auto& [name, form] : forms) {
            HWND window = HandleOf(form);
            RECT outer{};
            GetWindowRect(window, &outer);
            const bool below = form == vernisel::Form3;
            SetWindowPos(window, nullptr, below ? 0 : left, below ? bottom : 0, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            left += outer.right - outer.left + 8;
            bottom = std::max(bottom, static_cast<int>(outer.bottom - outer.top) + 8);
            ShowWindow(window, SW_SHOWNOACTIVATE);
        }
        for (const auto& [name, form] : forms) {
            std::printf("%s\n", Placed(name, HandleOf(form)).c_str());
        }
        std::fflush(stdout);
        // A chosen folder gone from the disk, marked so in its list. It is removed from
        // outside, as a user removes it: the list's own watch on it keeps this process
        // from removing it.
        CreateDirectoryW(kGoneFolderParent, nullptr);
        CreateDirectoryW(kGoneFolder, nullptr);
        vernisel::Form1->DirectoryListBox2->SetDirectory(Utf8(kGoneFolder));
        std::printf("remove %s\n", Utf8(kGoneFolder).c_str());
        std::fflush(stdout);
        auto* list = static_cast<vernisel::win32::FolderList*>(
            vernisel::Form1->DirectoryListBox2->GetNative().control);
        vernisel::Timer poll;
        poll.OnTimeout = [&poll, list] {
            if (!list->Items().empty() &&
                std::any_of(list->Items().begin(), list->Items().end(),
                            [](const auto& item) { return item.missing; })) {
                poll.Stop();
                std::printf("shown\n");
                std::fflush(stdout);
            }
        };
        poll.Start(50);
        return vernisel::Application->Run();
    }
    std::fflush(stdout);
    return cut ? 1 : 0;
}
