#pragma once

#include "builder/Progress.h"

#include <cstdint>
#include <string>

namespace vernisel {

struct PageLinks {
    std::int32_t left;
    std::int32_t right;
};

// Neighbours of page k of n: the left link of page 1 is page 1 itself, the right link
// of the last page wraps to page 1.
PageLinks LinksOf(std::int32_t k, std::int32_t n);

// The one-line page text of image page k with links to pages left and right.
std::string BuildImagePage(std::int32_t k, std::int32_t left, std::int32_t right);

// Writes pages 1 .. n into D/wwws/, in ascending order; nothing for n <= 0. A page
// that cannot be written throws CreateFileError: the pages before it stay and no
// later page is written. A retry starts again at page 1; pages that are already right
// are left alone. Every page is on the disk when this returns. The observer, when given,
// hears of every page and may stop the work between two pages (WorkCancelled).
void GenerateImagePages(const std::string& dest, std::int32_t n, WorkObserver* observer = nullptr);

} // namespace vernisel
