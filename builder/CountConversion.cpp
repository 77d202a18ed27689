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

std::int32_t StrToInt(std::string_view text) {
    const auto fail = [&]() -> std::int32_t { throw ConvertError(std::string(text)); };

    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    const std::string_view rest = text.substr(i);

    bool negative = false;
    int base = 10;
    std::size_t pos = 0;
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
    if (pos == rest.size())
        return fail();

    // The magnitude may reach 2^31 only for a negative decimal.
    const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::int64_t{std::numeric_limits<std::int32_t>::max()};
    std::int64_t value = 0;
    for (; pos < rest.size(); ++pos) {
        const int d = DigitValue(rest[pos], base);
        if (d < 0)
            return fail();
        value = value * base + d;
        if (value > limit)
            return fail();
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace vernisel
