#pragma once

// The one form of a path that every file function on Windows is given: the whole
// path with the "\\?\" prefix ("\\?\UNC\server\share\..." for a network share). With
// it the system takes each name as it is: a name ending in a dot or a blank keeps it,
// a name such as "CON.jpg" or "nul" inside a folder is a file and not a device, and
// the path may pass MAX_PATH. Without it the system strips those dots and blanks and
// reads device names anywhere, so that such a file is listed but cannot be opened.
// Windows only.

#include <string>
#include <string_view>

namespace vernisel {

// The absolute path that path stands for, in its plain form ("C:\Photos\a.",
// "\\server\share\x"): "/" read as "\", a relative path taken from the working folder
// (from its drive's working folder for "D:photos", from the drive's root for
// "\photos"), repeated separators merged and "." and ".." worked out by name, as the
// folder lists read a path; every other name kept as it is, trailing dots and blanks
// included. A drive root keeps its final separator ("C:\"); nothing else has one.
// A path in the system's form already ("\\?\...") is given back in the plain form.
std::wstring FullPath(std::wstring_view path);

// The system form of the UTF-8 path: FullPath with the "\\?\" prefix.
std::wstring SystemPath(std::string_view utf8);

} // namespace vernisel
