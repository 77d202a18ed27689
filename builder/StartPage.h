#pragma once

#include "builder/TextFile.h"

#include <string>

namespace vernisel {

// The start page for a count text (UTF-8, inserted unchanged): the head line, one
// thumbnail line for every hundredth image when withPictures is set, the body line.
// With pictures the count text is converted first and ConvertError propagates.
LineList BuildStartPage(const std::string& countText, bool withPictures);

// BuildStartPage, then SaveLines to StartPagePath(dest). Nothing is written when the
// count does not convert.
void WriteStartPage(const std::string& dest, const std::string& countText, bool withPictures);

} // namespace vernisel
