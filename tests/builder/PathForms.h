#pragma once

#include <string_view>

namespace vernisel::test {

// The separator of the paths the builder forms and reports ("\\" on Windows), and the
// image pages' folder after a collection's path, which has "/" on every system.
#ifdef _WIN32
constexpr std::string_view kSeparator = "\\";
#else
constexpr std::string_view kSeparator = "/";
#endif
constexpr std::string_view kPagesFolder = "/wwws/";

} // namespace vernisel::test
