#pragma once

// The count conversion as its rules state it, written apart from the program's code
// so that the fuzz targets can hold the two against each other: leading blanks, then
// an optional "+" or "-" and decimal digits, or "$", "x" or "0x" (x in either case)
// and hexadecimal digits; the value must fit a signed 32-bit integer. No value:
// the text does not convert.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vernisel::fuzz {

inline int HexValue(char c) {
    const std::string_view digits = "0123456789abcdef";
    const std::string_view upper = "0123456789ABCDEF";
    if (const auto i = digits.find(c); i != std::string_view::npos)
        return static_cast<int>(i);
    if (const auto i = upper.find(c); i != std::string_view::npos)
        return static_cast<int>(i);
    return -1;
}

// The value of a digit string as an unbounded number, compared with the limit by
// length first: with leading zeros gone, more digits than the limit has means it
// is larger, whatever they are.
inline std::optional<std::uint64_t> Magnitude(std::string_view digits, int base) {
    if (digits.empty())
        return std::nullopt;
    for (const char c : digits) {
        const int v = HexValue(c);
        if (v < 0 || v >= base)
            return std::nullopt;
    }
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    const std::size_t longest = base == 10 ? 10 : 8; // 2147483648 and 80000000
    if (digits.size() > longest)
        return std::uint64_t{1} << 40; // surely out of range
    std::uint64_t value = 0;
    for (const char c : digits)
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(HexValue(c));
    return value;
}

inline std::optional<std::int32_t> ReferenceCount(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    bool negative = false;
    int base = 10;
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::optional<std::uint64_t> magnitude = Magnitude(text, base);
    if (!magnitude)
        return std::nullopt;
    const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    if (*magnitude > limit)
        return std::nullopt;
    const auto signedValue = static_cast<std::int64_t>(*magnitude);
    return static_cast<std::int32_t>(negative ? -signedValue : signedValue);
}

// The conversion error's message as what() gives it: a C string, so a text with a
// zero byte in it shows only up to that byte.
inline std::string ConvertMessage(const std::string& text) {
    const std::string message = "'" + text + "' is not a valid integer value";
    return message.substr(0, message.find('\0'));
}

} // namespace vernisel::fuzz
