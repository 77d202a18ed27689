#include "builder/StartPage.h"

#include "builder/CountConversion.h"
#include "builder/Decimal.h"
#include "builder/Paths.h"
#include "builder/TextFileWriter.h"

#include <string_view>

namespace vernisel {

namespace {

// The page's pieces, in UTF-8 here and one byte a character once written.
constexpr std::string_view kHead = "<html> <head><title>Стартовая страница</title></head><body><p "
                                   "align=\"center\">&nbsp;</p>";
constexpr std::string_view kBody1 =
    "<p align=\"center\">&nbsp;</p><p align=\"center\">&nbsp;</p><p "
    "align=\"center\">&nbsp;</p><p align=\"center\">&nbsp;</p><p align=\"center\">&nbsp;</p><p "
    "align=\"center\"><font size=\"5\"><a href=\"wwws\\1.html\">Моя коллекция</a></font></p><p "
    "align=\"center\">&nbsp;</p><p align=\"center\">Содержит &nbsp;";
constexpr std::string_view kBody2 = "&nbsp; Изображений";
constexpr std::string_view kBody3 = "</p>";
constexpr std::string_view kBody4 = "</body> ";
constexpr std::string_view kBody5 = "</html> ";
constexpr std::string_view kThumb1 = "<p><a href=\"\\wwws\\";
constexpr std::string_view kThumb2 = ".html\">";
constexpr std::string_view kThumb3 = "<img border=\"1\"  src=\"wwws\\images\\";
constexpr std::string_view kThumb4 = ".jpg\" ></a></p>";

// Every character of the pieces is in Windows-1251, so their written length is
// their number of characters.
constexpr std::size_t WrittenLength(std::string_view utf8) {
    std::size_t n = 0;
    for (const char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}
static_assert(WrittenLength(kHead) == 87);
static_assert(WrittenLength(kBody1) == 284);
static_assert(WrittenLength(kBody2) == 18);
static_assert(WrittenLength(kBody3) == 4);
static_assert(WrittenLength(kBody4) == 8);
static_assert(WrittenLength(kBody5) == 8);
static_assert(WrittenLength(kThumb1) == 18);
static_assert(WrittenLength(kThumb2) == 7);
static_assert(WrittenLength(kThumb3) == 34);
static_assert(WrittenLength(kThumb4) == 15);

// One thumbnail for every hundredth image; the count is converted only when
// pictures are wanted, so without them any text is accepted.
std::int32_t ThumbnailCount(const std::string& countText, bool withPictures) {
    return withPictures ? StrToInt(countText) / 100 : 0;
}

// Hands each line of the page to sink in order, reusing one line buffer.
template <typename Sink>
void ForEachStartPageLine(const std::string& countText, std::int32_t thumbnails, Sink&& sink) {
    sink(kHead);
    std::string line;
    for (std::int32_t j = 1; j <= thumbnails; ++j) {
        const std::int32_t t = 100 * j;
        line.assign(kThumb1);
        line.append(Decimal(t));
        line.append(kThumb2).append(kThumb3);
        line.append(Decimal(t));
        line.append(kThumb4);
        sink(std::string_view(line));
    }
    line.assign(kBody1).append(countText).append(kBody2).append(kBody3).append(kBody4).append(
        kBody5);
    sink(std::string_view(line));
}

} // namespace

LineList BuildStartPage(const std::string& countText, bool withPictures) {
    LineList lines;
    ForEachStartPageLine(countText, ThumbnailCount(countText, withPictures),
                         [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

void WriteStartPage(const std::string& dest, const std::string& countText, bool withPictures,
                    WorkObserver* observer) {
    // Same lines as SaveLines(StartPagePath(dest), BuildStartPage(...)), streamed:
    // a count in the millions would otherwise hold every thumbnail line at once.
    // The count is converted before the file is touched.
    const std::int32_t thumbnails = ThumbnailCount(countText, withPictures);
    WorkObserver quiet;
    WorkObserver& watch = observer ? *observer : quiet;
    // The head line, the thumbnail lines and the body line.
    const auto lines = static_cast<std::uint64_t>(thumbnails > 0 ? thumbnails : 0) + 2;
    watch.Begin(lines, 0);
    detail::TextFileWriter writer(StartPagePath(dest));
    std::uint64_t index = 0;
    ForEachStartPageLine(countText, thumbnails, [&](std::string_view line) {
        // Asked once every few thousand lines: a line costs far less than the question.
        if (index % 4096 == 0 && watch.StopRequested())
            throw WorkCancelled(); // the writer discards what it wrote
        watch.BeginItem(index, {});
        writer.AppendLine(line);
        watch.EndItem(index++);
    });
    if (watch.StopRequested())
        throw WorkCancelled();
    writer.Commit();
}

} // namespace vernisel
