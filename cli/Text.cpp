/*
 * Measures the formatted text first, then writes it into a string of exactly that size.
 */
#include "cli/Text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace vernisel::cli {

std::string Format(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    // The first vsnprintf uses up args, so the second needs its own copy.
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(static_cast<std::size_t>(std::max(size, 0)), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

} // namespace vernisel::cli
