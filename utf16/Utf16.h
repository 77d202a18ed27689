#pragma once

// UTF-8, the program's text everywhere, as the UTF-16 that Windows' wide (W) functions
// take and give. Below every layer, so that each Windows part (the builder's file
// system, the listing, the controls, the companion) converts the same way. Windows only.

#include <string>
#include <string_view>

namespace vernisel {

// The UTF-16 of a UTF-8 text; bytes that are not UTF-8 read as U+FFFD.
std::wstring Wide(std::string_view utf8);
// The UTF-8 of a UTF-16 text; a lone surrogate reads as U+FFFD.
std::string Utf8(std::wstring_view utf16);

} // namespace vernisel
