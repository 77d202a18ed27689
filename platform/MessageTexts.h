#pragma once

// How the messages the application object shows are made of the words the program
// hands in, the same on every system.

#include <string>
#include <string_view>
#include <vector>

namespace vernisel {

// F1 found no help page: the words, then where it was looked for, one place a line.
std::string HelpNotFoundText(std::string_view words, const std::vector<std::string>& lookedAt);
// F1 found the page but no program took it: the words, then where it is on a line of its
// own, to be opened by hand.
std::string HelpNotOpenedText(std::string_view words, const std::string& page);
// The error display's text: the message, with "." appended when it is not empty and its
// last character's code is above that of "." (46). Works on UTF-8: the last byte of any
// character above ASCII is above 46 too.
std::string ErrorDisplayText(std::string_view message);

} // namespace vernisel
