#pragma once

// What the Win32 controls decide without asking Windows: kept apart from the window
// code so that the same tests run on every system.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vernisel::win32 {

// The folders a folder list shows above the subfolders: the root, then each folder down
// to the given one. "C:\Photos\2026" gives "C:\", "C:\Photos", "C:\Photos\2026"; a
// UNC path starts at its share ("\\server\share"). Both separators are read, and the
// result uses "\". An empty path gives an empty list.
std::vector<std::string> FolderChain(std::string_view folder);

// A subfolder's path as the folder list reports it: "C:\" + "Photos" gives
// "C:\Photos", "C:\Photos" + "2026" gives "C:\Photos\2026".
std::string JoinFolder(std::string_view folder, std::string_view name);

// The drive roots in a buffer as GetLogicalDriveStringsW fills it: strings ended by
// NUL, the list by an empty one ("C:\<NUL>D:\<NUL><NUL>").
std::vector<std::wstring> SplitDriveStrings(std::wstring_view buffer);

// Whether a typed character may enter the count field: digits, "+", "-", the decimal
// separator, and control characters other than Enter.
bool IsCountFieldChar(char32_t c, char32_t decimalSeparator);

// Reads the count field's text as a number, or fails (returns false).
using CountReader = std::function<bool(const std::string& text, std::int32_t& value)>;

// The count field's text after an arrow step: the text read by the reader (0 when it
// does not read), plus delta, in decimal. There is no limit: a step past the 32-bit
// range gives a text that the count conversion refuses, as typing it would.
std::string StepCountText(const std::string& text, int delta, const CountReader& read);

} // namespace vernisel::win32
