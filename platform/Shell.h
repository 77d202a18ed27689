#pragma once

#include <string>
#include <string_view>

namespace vernisel {

// Asks the desktop to open a "mailto:" or web address (or a local file) with the
// program the user has chosen for it; the result is not looked at. No shell runs in
// between, so the address is never read as a command.
void ShellOpen(std::string_view address);

// The folder of the running program, without a final separator.
std::string ProgramFolder();

// The bytes of one of the program's own resources (the About photograph), by name;
// empty when there is none.
std::string LoadResource(std::string_view name);

} // namespace vernisel
