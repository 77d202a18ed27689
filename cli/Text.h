#pragma once

// The companion's messages are in the user's language: English as written in the
// code, and the translations of cli/po/ where the locale asks for one.

#include "cli/System.h"

#include <string>

namespace vernisel::cli {

// A translation keeps the English message's format, so the compiler checks the
// arguments of Format(Tr("..."), ...) against the English.
[[gnu::format_arg(1)]] inline const char* Tr(const char* english) {
    return Translate(english);
}

// printf's formatting into a string.
[[gnu::format(gnu_printf, 1, 2)]] std::string Format(const char* format, ...);

} // namespace vernisel::cli
