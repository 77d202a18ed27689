// The count typed against the album: the images it holds without a gap, what a count
// that differs would make, and the room the pages take, measured from the page format
// without writing a byte.
#include "builder/AlbumImages.h"

#include "ImportFixture.h"
#include "builder/FileSystem.h"
#include "builder/ImagePages.h"
#include "builder/StartPage.h"

#include <climits>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vernisel {
namespace {

using test::ReadFile;

class AlbumImagesTest : public test::ImportFixture {
protected:
    void PutImages(const std::vector<int>& numbers) const {
        std::filesystem::create_directories(test::FsPath(Dst() + "/wwws/images"));
        for (const int k : numbers)
            test::WriteFile(Image(k), "image " + std::to_string(k));
    }
};

TEST_F(AlbumImagesTest, CountAgainstTheAlbum) {
    struct Case {
        const char* name;
        std::vector<int> images; // the numbers in the images folder
        std::int32_t count;      // as typed
        std::uint64_t held;      // what the album holds without a gap
        CountFit fit;
    };
    const Case cases[] = {
        {"equal", {1, 2, 3}, 3, 3, CountFit::Same},
        {"more", {1, 2, 3}, 5, 3, CountFit::MorePages},
        {"fewer", {1, 2, 3}, 2, 3, CountFit::FewerPages},
        {"zero for an album with images", {1, 2, 3}, 0, 3, CountFit::FewerPages},
        {"negative for an album with images", {1}, -4, 1, CountFit::FewerPages},
        {"zero for an album without images", {}, 0, 0, CountFit::Same},
        {"negative for an album without images", {}, -1, 0, CountFit::Same},
        {"one for an album without images", {}, 1, 0, CountFit::MorePages},
        {"gap after two: the count of all four", {1, 2, 4, 5}, 4, 2, CountFit::MorePages},
        {"gap after two: the count before it", {1, 2, 4, 5}, 2, 2, CountFit::Same},
        {"no first image", {2, 3}, 2, 0, CountFit::MorePages},
        {"huge", {1, 2, 3}, INT32_MAX, 3, CountFit::MorePages},
        {"a number far beyond the rest", {1, 2, 999999999}, 2, 2, CountFit::Same},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(test::FsPath(Dst() + "/wwws"));
        PutImages(c.images);
        const std::uint64_t held = CountAlbumImages(Dst());
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(FitOfCount(c.count, held), c.fit);
    }
}

TEST_F(AlbumImagesTest, OnlyNamesAsTheImportWritesThemCount) {
    PutImages({1, 2});
    // ("3.JPG" would be 3.jpg itself on Windows, where names ignore case.)
    for (const char* name : {"03.jpg", "3.jpeg", "3.jpg.tmp", "3"})
        test::WriteFile(Dst() + "/wwws/images/" + name, "not image 3");
    EXPECT_EQ(CountAlbumImages(Dst()), 2u);
    // A folder named like an image is listed by name all the same: the count reads no
    // entry, and the import would not copy over it either.
    std::filesystem::create_directory(test::FsPath(Dst() + "/wwws/images/3.jpg"));
    EXPECT_EQ(CountAlbumImages(Dst()), 3u);
}

TEST_F(AlbumImagesTest, TheNumbersAnImportWillFillCountAsThere) {
    EXPECT_EQ(CountAlbumImages(Dst()), 0u) << "no images folder";
    EXPECT_EQ(CountAlbumImages(Dst(), 4), 4u);
    PutImages({1, 2, 5, 6, 8});
    EXPECT_EQ(CountAlbumImages(Dst(), 3), 3u);
    EXPECT_EQ(CountAlbumImages(Dst(), 4), 6u);
}

TEST(PageBytes, AreThoseOfThePagesAsWritten) {
    const std::pair<std::int32_t, std::int32_t> pages[] = {{1, 1},
                                                           {1, 2},
                                                           {2, 2},
                                                           {1, 3},
                                                           {3, 3},
                                                           {9, 10},
                                                           {10, 10},
                                                           {10, 11},
                                                           {99, 100},
                                                           {100, 100},
                                                           {100, 101},
                                                           {1, INT32_MAX},
                                                           {2, 100},
                                                           {11, 12},
                                                           {INT32_MAX - 1, INT32_MAX},
                                                           {INT32_MAX, INT32_MAX}};
    for (const auto& [k, n] : pages) {
        const PageLinks links = LinksOf(k, n);
        EXPECT_EQ(ImagePageBytes(k, n), BuildImagePage(k, links.left, links.right).size() + 2)
            << k << " of " << n;
    }
    // The format's own example: page 1 of 3 is a file of 711 bytes.
    EXPECT_EQ(ImagePageBytes(1, 3), 711u);
}

class PagesRoomTest : public test::TempDirTest {};

TEST_F(PagesRoomTest, StartPageBytesAreThoseOfTheFileWritten) {
    const std::pair<const char*, bool> pages[] = {
        {"250", true},    {"250", false}, {"99", true},         {"1000", true},
        {"  $C8", true},  {"-300", true}, {"", false},          {"двенадцать", false},
        {"100000", true}, {"abc", false}, {"2147483647", false}};
    for (const auto& [count, pictures] : pages) {
        SCOPED_TRACE(count);
        WriteStartPage(Dir(), count, pictures);
        EXPECT_EQ(StartPageBytes(count, pictures), ReadFile(Dir() + "/index.html").size());
    }
}

// Pages 1 … n as the disk keeps them: each rounded up to the allocation unit.
std::uint64_t DiskUse(std::int32_t n, std::uint64_t unit) {
    std::uint64_t total = 0;
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::uint64_t bytes = ImagePageBytes(k, n);
        total += unit > 1 ? (bytes + unit - 1) / unit * unit : bytes;
    }
    return total;
}

TEST_F(PagesRoomTest, PagesAreMeasuredPageByPageOnTheDisk) {
    std::uint64_t unit = 0;
    ASSERT_TRUE(fs::AllocationUnit(Dir(), unit));
    ASSERT_GT(unit, 0u);
    for (const std::int32_t n : {0, 1, 2, 5, 9, 10, 11, 12, 99, 100, 101, 1234, 10000}) {
        SCOPED_TRACE(n);
        const PagesRoom room = MeasurePagesRoom(Dir(), std::nullopt, false, n);
        EXPECT_TRUE(room.known);
        EXPECT_EQ(room.needed, DiskUse(n, unit));
    }
    // A small allocation unit the same way (the pages no longer fit one unit each).
    for (const std::int32_t n : {1, 12, 1234}) {
        std::uint64_t bytes = 0;
        for (std::int32_t k = 1; k <= n; ++k)
            bytes += ImagePageBytes(k, n);
        EXPECT_EQ(DiskUse(n, 1), bytes);
    }
}

TEST_F(PagesRoomTest, FilesAlreadyThereGiveTheirRoomBack) {
    std::filesystem::create_directory(test::FsPath(Dir() + "/wwws"));
    GenerateImagePages(Dir(), 12);
    WriteStartPage(Dir(), "12", false);
    EXPECT_EQ(MeasurePagesRoom(Dir(), std::string("12"), false, 12).needed, 0u);
    std::uint64_t unit = 0;
    ASSERT_TRUE(fs::AllocationUnit(Dir(), unit));
    // Pages 13 to 20 are new; the twelve there are replaced.
    std::uint64_t added = 0;
    for (std::int32_t k = 13; k <= 20; ++k)
        added += (ImagePageBytes(k, 20) + unit - 1) / unit * unit;
    EXPECT_EQ(MeasurePagesRoom(Dir(), std::nullopt, false, 20).needed, added);
}

TEST_F(PagesRoomTest, TheLargestCountIsMeasuredWithoutOverflow) {
    const PagesRoom room = MeasurePagesRoom(Dir(), std::string("2147483647"), true, INT32_MAX);
    // Every page holds at least 711 bytes, and the start page 21 million thumbnail lines.
    const std::uint64_t pages = std::uint64_t{INT32_MAX} * 711;
    EXPECT_GT(room.needed, pages + std::uint64_t{21474836} * 80);
    std::uint64_t unit = 0;
    if (fs::AllocationUnit(Dir(), unit) && unit >= 1024) {
        const std::uint64_t startPage =
            (StartPageBytes("2147483647", true) + unit - 1) / unit * unit;
        EXPECT_EQ(room.needed, std::uint64_t{INT32_MAX} * unit + startPage);
    }
}

} // namespace
} // namespace vernisel
