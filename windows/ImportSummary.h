#pragma once

#include "builder/ImageImport.h"

#include <QString>

namespace vernisel {

// How many of the files shown by name after an import that could not copy them all.
inline constexpr std::size_t kFailuresNamed = 10;

// What the user is told after an import that could not copy some of the listed files:
// how many, then the first kFailuresNamed by name with the reason. Empty when every
// listed file has its image; numbers skipped because their image was already there
// are no failure.
QString ImportFailureText(const ImportReport& report);

// Shows ImportFailureText in a message box captioned with the application's title,
// with the warning icon and one OK button; nothing when the text is empty.
void ShowImportFailures(const ImportReport& report);

} // namespace vernisel
