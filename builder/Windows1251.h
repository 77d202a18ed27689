#pragma once

#include <string>
#include <string_view>

// The encoding of every text file the builder writes.
namespace vernisel {

// UTF-8 to Windows-1251. A character Windows-1251 cannot hold becomes "?", and so
// does each ill-formed piece of UTF-8 (one "?" for the longest start of a sequence
// that could have been valid, so a stray byte is one "?").
std::string EncodeWindows1251(std::string_view utf8);

namespace detail {

// Appends the Windows-1251 bytes of utf8 to out (see EncodeWindows1251).
void AppendWindows1251(std::string& out, std::string_view utf8);

} // namespace detail

} // namespace vernisel
