#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the pages of an album are measured against before they are written: the images
// the album holds, and the room on its disk.
namespace vernisel {

// How many images the album in dest holds without a gap: N when 1.jpg … N.jpg are all
// in its images folder and (N+1).jpg is not. One listing of the folder, no image
// opened. The numbers 1 … filled count as there: the images an import about to run
// will put in place. 0 when the folder is missing or cannot be listed.
std::uint64_t CountAlbumImages(const std::string& dest, std::uint64_t filled = 0);

// How a count stands to the images of the album. A count of 0 or less makes no page,
// which for an album without images is the same.
enum class CountFit {
    Same,
    MorePages,  // pages beyond the last image: they show no picture
    FewerPages, // images beyond the count: they get no page and are not in the chain
};
CountFit FitOfCount(std::int32_t count, std::uint64_t images);

// The bytes of the file of image page k of n (the page text and its CR LF).
std::uint64_t ImagePageBytes(std::int32_t k, std::int32_t n);
// The bytes of the start page file for a count text (UTF-8) with or without pictures;
// a count that does not convert makes no thumbnail line.
std::uint64_t StartPageBytes(const std::string& countText, bool withPictures);

// What writing the start page and the image pages would take on the album's disk,
// against the room there.
struct PagesRoom {
    // Bytes the files will take, each rounded up to the disk's allocation unit where it
    // is known, less what the files they replace take now.
    std::uint64_t needed = 0;
    std::uint64_t free = 0; // bytes free on the disk the pages go to
    bool known = false;     // whether the free space could be found
    // False only when it is known that the pages will not fit.
    bool Fits() const { return !known || needed <= free; }
};

// Measures PagesRoom for the files about to be written in dest: the start page when
// countText is given, and image pages 1 … pages when pages is given (none for 0 or
// less). Writes nothing; a page file already there counts as replaced.
PagesRoom MeasurePagesRoom(const std::string& dest, const std::optional<std::string>& countText,
                           bool withPictures, std::optional<std::int32_t> pages);

} // namespace vernisel
