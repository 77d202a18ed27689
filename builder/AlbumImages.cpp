#include "builder/AlbumImages.h"

#include "builder/CountConversion.h"
#include "builder/FileSystem.h"
#include "builder/ImageImport.h"
#include "builder/Paths.h"
#include "builder/Windows1251.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace vernisel {

namespace {

// Bytes of the fixed pieces of an image page (the format's 703) with its CR LF.
constexpr std::uint64_t kPageFixed = 703 + 2;
// The start page: the head line, the pieces of the body line around the count, and the
// pieces of a thumbnail line around its two numbers, each line with its CR LF.
constexpr std::uint64_t kHeadLine = 87 + 2;
constexpr std::uint64_t kBodyFixed = 284 + 18 + 4 + 8 + 8 + 2;
constexpr std::uint64_t kThumbnailFixed = 18 + 7 + 34 + 15 + 2;

std::uint64_t Digits(std::uint64_t n) {
    std::uint64_t digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}

// The digits of 1, 2, … n written out one after another.
std::uint64_t DigitsUpTo(std::uint64_t n) {
    std::uint64_t total = 0;
    std::uint64_t digits = 1;
    for (std::uint64_t low = 1; low <= n; low *= 10, ++digits)
        total += (std::min(n, low * 10 - 1) - low + 1) * digits;
    return total;
}

std::uint64_t RoundedUp(std::uint64_t bytes, std::uint64_t unit) {
    return unit > 1 ? (bytes + unit - 1) / unit * unit : bytes;
}

// The page number of a name k.html as the pages are named, or 0.
std::uint64_t PageNumber(std::string_view name) {
    return NumberBeforeSuffix(name, ".html");
}

// What pages 1 … n take on a disk of that allocation unit. Within the numbers of one
// length every page but the first two and the last two has the same size, so a count of
// two thousand million is measured in a few dozen steps.
std::uint64_t PagesDiskUse(std::int32_t n, std::uint64_t unit) {
    const auto use = [&](std::int64_t k) {
        return RoundedUp(ImagePageBytes(static_cast<std::int32_t>(k), n), unit);
    };
    std::uint64_t total = 0;
    for (std::int64_t low = 1; low <= n; low *= 10) {
        const std::int64_t high = std::min<std::int64_t>(low * 10 - 1, n);
        if (high - low < 4) {
            for (std::int64_t k = low; k <= high; ++k)
                total += use(k);
            continue;
        }
        total += use(low) + use(low + 1) + use(high - 1) + use(high);
        total += static_cast<std::uint64_t>(high - low - 3) * use(low + 2);
    }
    return total;
}

} // namespace

std::uint64_t CountAlbumImages(const std::string& dest, std::uint64_t filled) {
    std::vector<std::uint64_t> numbers;
    if (const fs::Folder images = fs::OpenFolder(ImagesFolderPath(dest))) {
        fs::ListNames(images, [&](std::string_view name) {
            if (const std::uint64_t k = ImageNumber(name); k > filled)
                numbers.push_back(k);
        });
    }
    std::sort(numbers.begin(), numbers.end());
    std::uint64_t n = filled;
    for (const std::uint64_t k : numbers) {
        if (k > n + 1)
            break;
        n = k;
    }
    return n;
}

CountFit FitOfCount(std::int32_t count, std::uint64_t images) {
    const std::int64_t wide = count;
    // A count of 0 or less makes no page: for an album without images that is the same.
    if (std::max<std::int64_t>(wide, 0) ==
        static_cast<std::int64_t>(std::min<std::uint64_t>(images, std::uint64_t{1} << 62)))
        return CountFit::Same;
    return wide > 0 && static_cast<std::uint64_t>(wide) > images ? CountFit::MorePages
                                                                 : CountFit::FewerPages;
}

std::uint64_t ImagePageBytes(std::int32_t k, std::int32_t n) {
    const auto digits = [](std::int64_t v) { return Digits(static_cast<std::uint64_t>(v)); };
    const std::int64_t left = k > 1 ? std::int64_t{k} - 1 : 1;
    const std::int64_t right = k < n ? std::int64_t{k} + 1 : 1;
    return kPageFixed + 2 * (digits(k) + digits(left) + digits(right));
}

std::uint64_t StartPageBytes(const std::string& countText, bool withPictures) {
    std::uint64_t bytes = kHeadLine + kBodyFixed + EncodeWindows1251(countText).size();
    std::int32_t count = 0;
    if (withPictures && TryStrToInt(countText, count) && count >= 100) {
        // Thumbnail t = 100·j holds the digits of t twice: those of j and two zeros.
        const auto lines = static_cast<std::uint64_t>(count / 100);
        bytes += lines * kThumbnailFixed + 2 * (DigitsUpTo(lines) + 2 * lines);
    }
    return bytes;
}

PagesRoom MeasurePagesRoom(const std::string& dest, const std::optional<std::string>& countText,
                           bool withPictures, std::optional<std::int32_t> pages) {
    PagesRoom room;
    const std::string pagesFolder = CollectionFolderPath(dest);
    std::string onDisk = dest;
    for (const std::string& folder : {pagesFolder, dest}) {
        if (fs::FreeBytes(folder, room.free)) {
            room.known = true;
            onDisk = folder;
            break;
        }
    }
    std::uint64_t unit = 0;
    if (!fs::AllocationUnit(onDisk, unit))
        unit = 0;

    std::uint64_t needed = 0;
    std::uint64_t replaced = 0;
    const fs::Folder destDir = fs::OpenFolder(dest);
    if (countText) {
        needed += RoundedUp(StartPageBytes(*countText, withPictures), unit);
        std::uint64_t size = 0;
        if (destDir && fs::SizeOf(destDir, "index.html", size))
            replaced += RoundedUp(size, unit);
    }
    if (pages && *pages > 0) {
        const std::int32_t n = *pages;
        needed += PagesDiskUse(n, unit);
        // A page there is replaced, or left alone where it is right already: the disk
        // gives its room back. Counted as the new page takes, which differs from the old
        // only by the digits of its links.
        if (const fs::Folder folder = fs::OpenFolder(pagesFolder)) {
            fs::ListNames(folder, [&](std::string_view name) {
                const std::uint64_t k = PageNumber(name);
                if (k >= 1 && k <= static_cast<std::uint64_t>(n))
                    replaced += RoundedUp(ImagePageBytes(static_cast<std::int32_t>(k), n), unit);
            });
        }
    }
    room.needed = needed > replaced ? needed - replaced : 0;
    return room;
}

} // namespace vernisel
