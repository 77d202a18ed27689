#pragma once

#include <string_view>

namespace vernisel::test {

// The separator of the paths the builder forms and reports, and the pages' folder
// after a collection's path: "/wwws/" here, "\wwws\" on Windows.
#ifdef _WIN32
constexpr std::string_view kSeparator = "\\";
constexpr std::string_view kPagesFolder = "\\wwws\\";
#else
constexpr std::string_view kSeparator = "/";
constexpr std::string_view kPagesFolder = "/wwws/";
#endif

} // namespace vernisel::test
