#pragma once

#include <cstdint>
#include <string_view>

namespace vernisel {

// The count text to a signed 32-bit integer: leading blanks are skipped; then either
// an optional "+" or "-" and decimal digits, or a hexadecimal number introduced by
// "$", "x" or "0x" (x in either case). Anything else, an empty text, or a value out
// of the signed 32-bit range throws ConvertError(text).
std::int32_t StrToInt(std::string_view text);

// The same without the error: true and the value in value when the text converts; false
// and value untouched otherwise. What a count field steps from.
bool TryStrToInt(std::string_view text, std::int32_t& value);

} // namespace vernisel
