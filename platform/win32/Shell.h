#pragma once

#include <string>
#include <string_view>

namespace vernisel::win32 {

// Asks the shell to perform the verb "open" on an address (a "mailto:" or web address,
// or a file), with the main form as owner, no parameters, no working folder and show
// command 0; the result is not looked at.
void ShellOpen(std::string_view address);
// The same with the normal show command, for a document the user is to see.
bool ShellOpenDocument(std::string_view path);

// The folder of the running program, without a final separator.
std::string ProgramFolder();

} // namespace vernisel::win32
