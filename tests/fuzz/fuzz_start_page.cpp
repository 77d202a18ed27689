// The start page against its rules, for any count text: the head line first, the
// body line last with the count text in it unchanged, and between them one thumbnail
// line for t = 100, 200, ... up to the count when pictures are wanted and the count
// converts; with pictures and a count that does not convert, the conversion error.
// The first input byte chooses pictures (its lowest bit); the rest is the count text.
#include "ReferenceCount.h"
#include "builder/Errors.h"
#include "builder/StartPage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

const std::string kHead =
    R"x(<html> <head><title>Стартовая страница</title></head><body><p align="center">&nbsp;</p>)x";
const std::string kBody1 =
    R"x(<p align="center">&nbsp;</p><p align="center">&nbsp;</p><p align="center">&nbsp;</p><p align="center">&nbsp;</p><p align="center">&nbsp;</p><p align="center"><font size="5"><a href="wwws\1.html">Моя коллекция</a></font></p><p align="center">&nbsp;</p><p align="center">Содержит &nbsp;)x";
const std::string kBodyEnd = R"x(&nbsp; Изображений</p></body> </html> )x";
const std::string kThumb1 = R"x(<p><a href="\wwws\)x";
const std::string kThumb2 = R"x(.html">)x";
const std::string kThumb3 = R"x(<img border="1"  src="wwws\images\)x";
const std::string kThumb4 = R"x(.jpg" ></a></p>)x";

// Beyond this many thumbnail lines the page is left to the builder's own tests: a
// count near the 32-bit limit gives 21 million lines, too many to hold here.
constexpr std::int64_t kMostThumbnails = 20000;

[[noreturn]] void Mismatch(const char* what) {
    std::fprintf(stderr, "start page disagrees with the rules: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const bool pictures = (data[0] & 1) != 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::optional<std::int32_t> count = vernisel::fuzz::ReferenceCount(text);
    const bool converts = count.has_value();
    const std::int64_t n = count.value_or(0);
    // Truncated toward zero, none when negative.
    const std::int64_t thumbnails = pictures && converts && n >= 100 ? n / 100 : 0;
    if (thumbnails > kMostThumbnails)
        return 0;

    vernisel::LineList lines;
    try {
        lines = vernisel::BuildStartPage(text, pictures);
    } catch (const vernisel::ConvertError& error) {
        if (!pictures || converts)
            Mismatch("raised the conversion error where the text is not converted or converts");
        if (error.what() != vernisel::fuzz::ConvertMessage(text))
            Mismatch("wrong error message");
        return 0;
    }
    if (pictures && !converts)
        Mismatch("wrote a page for a count that does not convert");
    if (lines.size() != static_cast<std::size_t>(2 + thumbnails))
        Mismatch("wrong number of lines");
    if (lines.front() != kHead)
        Mismatch("wrong head line");
    if (lines.back() != kBody1 + text + kBodyEnd)
        Mismatch("body line does not hold the count text unchanged");
    for (std::int64_t j = 1; j <= thumbnails; ++j) {
        const std::string t = std::to_string(100 * j);
        if (lines[static_cast<std::size_t>(j)] != kThumb1 + t + kThumb2 + kThumb3 + t + kThumb4)
            Mismatch("wrong thumbnail line");
    }
    return 0;
}
