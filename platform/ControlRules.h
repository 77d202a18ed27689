#pragma once

// What the controls decide without asking the toolkit, the same for every back end:
// how a folder list builds its chain of folders, what a count field takes from the
// keyboard and how its arrows step. Kept apart from the toolkits so that both use one
// rule and its tests run on every system.

#include "platform/Types.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vernisel {

// How a system writes a path. Posix: "/" is the root and the only separator.
// Windows: a root is a drive ("C:\") or a share ("\\server\share"), both "\" and "/"
// are read as separators, and "\" is written.
enum class PathStyle { Posix, Windows };

// The folders a folder list shows above the subfolders: the root, then each folder down
// to the given one. "C:\Photos\2026" gives "C:\", "C:\Photos", "C:\Photos\2026";
// "/home/photos" gives "/", "/home", "/home/photos"; a UNC path starts at its share
// ("\\server\share"). Separators written twice count once, and a final one is
// dropped. An empty path gives an empty list.
std::vector<std::string> FolderChain(std::string_view folder, PathStyle style);

// A subfolder's path as the folder list reports it: "C:\" + "Photos" gives
// "C:\Photos", "C:\Photos" + "2026" gives "C:\Photos\2026", "/" + "home" gives "/home".
std::string JoinFolder(std::string_view folder, std::string_view name, PathStyle style);

// Whether a typed character may enter the count field: digits, "+", "-", the decimal
// separator, and control characters other than Enter (carriage return).
bool IsCountFieldChar(char32_t c, char32_t decimalSeparator);

// The count field's text after an arrow step: the text read by the reader (0 when it
// does not read), plus delta, in decimal. There is no limit: a step past the 32-bit
// range gives a text that the count conversion refuses, as typing it would.
std::string StepCountText(const std::string& text, int delta, const CountReader& read);

// A control of a form as the focus sees it, the form's controls in their tab order.
struct FocusStop {
    // A tab stop that is enabled and shown.
    bool takesFocus = false;
    // Radio buttons: the same number for the buttons of one group, -1 for other controls.
    int radioGroup = -1;
    bool checked = false;
};

// Where the focus goes from the control at `from` when it moves on (Tab) or back
// (Shift+Tab): the nearest control after it (before it) that takes the focus, round
// the end of the form; from no control (npos), the first (last) one. As in Windows'
// dialogs, the Tab keys enter a group of radio buttons at its checked button: the
// others of a group that has one are skipped, so that the keyboard never lands on a
// choice the user did not make (Space there would make it). The control at `from`
// itself is chosen only when no other takes the focus and it still does. Nothing when
// no control takes the focus.
std::optional<std::size_t> NextFocus(const std::vector<FocusStop>& stops, std::size_t from,
                                     bool forward);

} // namespace vernisel
