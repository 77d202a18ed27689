#include "builder/ImagePages.h"

#include "builder/Decimal.h"
#include "builder/Paths.h"
#include "builder/TextFileWriter.h"

#include <string_view>

namespace vernisel {

namespace {

// The fixed pieces of an image page, numbered by their place in the page, so that the
// page reads as the sequence of its pieces. The gaps are not pieces: 2 and 8 are the
// page's own number, 16 and 18 a link's number, and 22 to 27 repeat 14 to 19 for the
// right-hand link.
constexpr std::string_view kP1 = "<html><head><title>N";
constexpr std::string_view kP3 = "</title>";
constexpr std::string_view kP4 = "</head> ";
constexpr std::string_view kP5 = "<body>";
constexpr std::string_view kP6 = "<p align=\"center\" ><img border=\"1\" src=\"";
constexpr std::string_view kP7 = "images/";
constexpr std::string_view kP9 = ".jpg\" ></p> <p align=\"center\">";
constexpr std::string_view kP10 = "<div align=\"center\">";
constexpr std::string_view kP11 =
    " <table width=\"171\" bordercolor=\"#000000\" style=\"border-collapse: collapse\" "
    "cellpadding=\"0\" cellspacing=\"0\" >";
constexpr std::string_view kP12 = "<tr>  ";
constexpr std::string_view kP13 =
    "<td width=\"80\" height=\"36\" style=\"border-left-style: solid; border-left-width: 1; "
    "border-top-style: solid; border-top-width: 1; border-bottom-style: solid; "
    "border-bottom-width: 1\"> ";
constexpr std::string_view kP14 = "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; ";
constexpr std::string_view kP15 = "<a href=";
constexpr std::string_view kP17 = ".html>";
constexpr std::string_view kP19 = "</a>";
constexpr std::string_view kP20 = "</td>";
constexpr std::string_view kP21 =
    "<td width=\"79\" height=\"36\" style=\"border-style: solid; border-width: 1\">";
constexpr std::string_view kP28 = "</td>   </tr>  </table></div> ";
constexpr std::string_view kP29 = "</body></html> ";

static_assert(kP1.size() == 20 && kP3.size() == 8 && kP4.size() == 8 && kP5.size() == 6);
static_assert(kP6.size() == 40 && kP7.size() == 7 && kP9.size() == 30 && kP10.size() == 20);
static_assert(kP11.size() == 109 && kP12.size() == 6 && kP13.size() == 181 && kP14.size() == 55);
static_assert(kP15.size() == 8 && kP17.size() == 6 && kP19.size() == 4 && kP20.size() == 5);
static_assert(kP21.size() == 72 && kP28.size() == 30 && kP29.size() == 15);

// Pieces 15..19 and 23..27: a link whose text is the bare page number.
void AppendLink(std::string& out, std::string_view number) {
    out.append(kP15).append(number).append(kP17).append(number).append(kP19);
}

// The page text is pure ASCII, so its Windows-1251 bytes are the text itself.
void AppendImagePage(std::string& out, std::int32_t k, std::int32_t left, std::int32_t right) {
    const Decimal page(k);
    out.append(kP1).append(page).append(kP3).append(kP4).append(kP5).append(kP6).append(kP7);
    out.append(page).append(kP9).append(kP10).append(kP11).append(kP12).append(kP13).append(kP14);
    AppendLink(out, Decimal(left));
    out.append(kP20).append(kP21).append(kP14);
    AppendLink(out, Decimal(right));
    out.append(kP28).append(kP29);
}

} // namespace

PageLinks LinksOf(std::int32_t k, std::int32_t n) {
    // The first page's left link stays on itself; only the right link wraps.
    return {k <= 1 ? 1 : k - 1, k >= n ? 1 : k + 1};
}

std::string BuildImagePage(std::int32_t k, std::int32_t left, std::int32_t right) {
    std::string page;
    AppendImagePage(page, k, left, right);
    return page;
}

void GenerateImagePages(const std::string& dest, std::int32_t n, WorkObserver* observer) {
    WorkObserver quiet;
    WorkObserver& watch = observer ? *observer : quiet;
    watch.Begin(n > 0 ? static_cast<std::uint64_t>(n) : 0, 0);
    // One page buffer and one path buffer for the whole run: a collection can have
    // a hundred thousand pages, each written with a single write(). A page that is
    // already right is left alone, and the pages a few numbers ahead are looked at
    // early so that their comparison does not wait for the disk one page at a time.
    // The others are made durable in batches (see TextFileBatch), and all of them are
    // on the disk before this returns.
    detail::TextFileBatch pages;
    std::string page;
    // The pages' own path form (ImagePagePath), so that an error names the page as formed.
    const std::string folder = ImagePagesFolderPath(dest);
    std::string path;
    const auto pathOf = [&](std::int64_t k) -> const std::string& {
        path.assign(folder).append(Decimal(k)).append(".html");
        return path;
    };
    constexpr std::int64_t kLookAhead = 128;
    for (std::int64_t k64 = 1; k64 <= n && k64 <= kLookAhead; ++k64)
        pages.LookAhead(pathOf(k64));
    for (std::int64_t k64 = 1; k64 <= n; ++k64) {
        const auto k = static_cast<std::int32_t>(k64);
        if (watch.StopRequested()) {
            pages.Finish(); // the pages written so far stay
            throw WorkCancelled();
        }
        watch.BeginItem(static_cast<std::uint64_t>(k64 - 1), {});
        const PageLinks links = LinksOf(k, n);
        page.clear();
        AppendImagePage(page, k, links.left, links.right);
        page.append("\r\n");
        pages.Write(pathOf(k64), page);
        if (k64 + kLookAhead <= n)
            pages.LookAhead(pathOf(k64 + kLookAhead));
        watch.EndItem(static_cast<std::uint64_t>(k64 - 1));
    }
    pages.Finish();
}

} // namespace vernisel
