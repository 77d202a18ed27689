#pragma once

#include "builder/Progress.h"
#include "builder/TextFile.h"

#include <string>

namespace vernisel {

// The start page for a count text (UTF-8, inserted unchanged): the head line, one
// thumbnail line for every hundredth image when withPictures is set, the body line.
// With pictures the count text is converted first and ConvertError propagates.
LineList BuildStartPage(const std::string& countText, bool withPictures);

// Writes the lines of BuildStartPage to StartPagePath(dest) as SaveLines would, but
// line by line, without holding them all. Nothing is written when the count does not
// convert.
// The observer, when given, hears of every line and may stop the work before the
// file is put in place (WorkCancelled): the earlier start page then stays whole.
void WriteStartPage(const std::string& dest, const std::string& countText, bool withPictures,
                    WorkObserver* observer = nullptr);

} // namespace vernisel
