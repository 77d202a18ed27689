/*
 * Turns count text into a signed 32-bit integer in one forward pass. A prefix settles the base or
 * the sign, then the digits build up in 64 bits against a limit. The throwing form calls the
 * non-throwing one, so both accept the same texts.
 */
#include "builder/CountConversion.h"

#include "builder/Errors.h"

#include <cstdint>
#include <limits>
#include <string>

namespace vernisel {

namespace {

int DigitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v;
}

} // namespace

bool TryStrToInt(std::string_view text, std::int32_t& value) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    const std::string_view rest = text.substr(i);

    bool negative = false;
    int base = 10;
    std::size_t pos = 0;
    // A sign and a hexadecimal prefix exclude each other: "-$10" keeps base 10 and fails at the
    // "$".
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
        base = 16;
        pos = 1;
    } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
        base = 16;
        pos = 2;
    } else if (rest.starts_with('+') || rest.starts_with('-')) {
        negative = rest.front() == '-';
        pos = 1;
    }
    // Blank text or a prefix alone, such as "0x", has no digits.
    if (pos == rest.size())
        return false;

    // The magnitude may reach 2^31 only for a negative decimal.
    const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::int64_t{std::numeric_limits<std::int32_t>::max()};
    std::int64_t magnitude = 0;
    for (; pos < rest.size(); ++pos) {
        const int d = DigitValue(rest[pos], base);
        if (d < 0)
            return false;
        // The limit is checked after each digit, so magnitude is at most 2^31 here and the 64-bit
        // product cannot overflow.
        magnitude = magnitude * base + d;
        if (magnitude > limit)
            return false;
    }
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

std::int32_t StrToInt(std::string_view text) {
    std::int32_t value = 0;
    if (!TryStrToInt(text, value)) {
        throw ConvertError(std::string(text));
    }
    return value;
}

} // namespace vernisel
