#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How every path of a collection is formed from the folder paths the folder lists
// report: a root keeps its trailing separator ("/", "C:\"), any other folder has none.
// The forms are plain concatenations and are never normalised, so a collection in
// "/" writes "//wwws/images/1.jpg"; the file system reads that as "/wwws/images/1.jpg".
// On Windows the separator is "\" ("C:\Photos\wwws\images\1.jpg", and in the root
// "C:\\wwws\images\1.jpg"), except in the image pages' form, which is "/wwws/" on
// every system ("C:\Photos/wwws/1.html"); Windows takes both separators.
// Paths are byte strings (UTF-8 on Windows): names the file system gives are kept as
// they are.
namespace vernisel {

// folder + name when folder already ends with the separator (a root), else
// folder + separator + name.
std::string JoinPath(std::string_view folder, std::string_view name);

std::string CollectionFolderPath(std::string_view dest);                // D/wwws/
std::string ImagesFolderPath(std::string_view dest);                    // D/wwws/images/
std::string ImagePath(std::string_view dest, std::int32_t k);           // D/wwws/images/k.jpg
std::string SourcePath(std::string_view source, std::string_view name); // S/F
std::string ImagePagesFolderPath(std::string_view dest);          // D + "/wwws/", on every system
std::string ImagePagePath(std::string_view dest, std::int32_t k); // D/wwws/k.html
std::string StartPagePath(std::string_view dest);                 // JoinPath(D, index.html)

// A name or path as a message shows it: a control character in it (a byte below 0x20,
// or 0x7f) written out, "\n", "\r" and "\t" as such and any other as "\xNN", so that
// a name can neither break a message's line nor forge one, and still tells which file
// it is. Every other byte is kept (UTF-8 names stay readable).
std::string PrintableName(std::string_view name);

// The number k of a name "k" + suffix as the album names its files (k.jpg, k.html: no
// leading zero, at most ten digits), or 0 for any other name.
std::uint64_t NumberBeforeSuffix(std::string_view name, std::string_view suffix);

} // namespace vernisel
