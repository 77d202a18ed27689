#pragma once

#include "builder/AlbumImages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vernisel {

// What the collection window asks before it writes pages for a count that differs from
// the images of the album: both numbers, what the count typed would make (pages without
// a picture, or photographs left out of the chain), and whether to take the album's.
std::string CountQuestion(std::int32_t count, std::uint64_t images);

// The answers to CountQuestion, in this order.
enum CountAnswer : std::size_t { TakeAlbumCount, KeepTypedCount, DoNothing };
std::vector<std::string> CountAnswers(std::int32_t count, std::uint64_t images);

// What the collection window asks before pages that will not fit on the album's disk:
// both figures, and whether to start anyway.
std::string PagesRoomQuestion(const PagesRoom& room);

} // namespace vernisel
