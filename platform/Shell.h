#pragma once

#include <QString>

namespace vernisel {

// Asks the desktop to open a "mailto:" or web address (or a local file) with the
// program the user has chosen for it; the result is not looked at.
void ShellOpen(const QString& address);

} // namespace vernisel
