#include "listing/FileListing.h"

#include "support/TestSupport.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>

namespace vernisel {
namespace {

using test::TempFolder;
using test::WriteFile;
using Names = std::vector<std::string>;

// The order of the lists and of the import, the same on Linux and under Windows (this
// file is built into both test programs): a sorted list control's in a Russian
// Windows, whatever the locale of the machine.
const Names kNameOrder = {
    // Blanks and symbols before digits and letters; the symbols in Windows' order.
    " first.jpg",
    "(1).jpg",
    "[1].jpg",
    "_1.jpg",
    // Digits compared one by one.
    "1.jpg",
    "10.jpg",
    "2.jpg",
    // Names equal but for case in byte order; a blank, a dot and an underscore weigh
    // as symbols.
    "a b.jpg",
    "a.b.jpg",
    "A.jpg",
    "a.jpg",
    "a_b.jpg",
    // The apostrophe and the hyphen weigh only between names equal without them.
    "ab.jpg",
    "a'b.jpg",
    "a-b.jpg",
    "abc.jpg",
    "apple.jpg",
    "coop.jpg",
    "co'op.jpg",
    "co-op.jpg",
    "cop.jpg",
    "DSC 10.jpg",
    "DSC 2.jpg",
    "DSC_2.jpg",
    "DSC10.jpg",
    // An accent decides only between names equal without it.
    "Eagle.jpg",
    "Ébène.jpg",
    "école.jpg",
    "etoile.jpg",
    "IMG_0001.JPG",
    "img_0001.jpg",
    "IMG10.JPG",
    "img2.jpg",
    "photo (2).jpg",
    "photo 2.jpg",
    "photo.jpg",
    "photo_2.jpg",
    "photo2.jpg",
    "Zoo.jpg",
    // Cyrillic after Latin; "ё" is "е" with an accent.
    "арбуз.jpg",
    "Е.jpg",
    "е.jpg",
    "Ё.jpg",
    "ё.jpg",
    "ёж.jpg",
    "ежевика.jpg",
    "Елена.jpg",
    "ёлка.jpg",
    "ель.jpg",
    "жук.jpg",
    "Пляж.png",
    "Яма.jpg",
};

TEST(SortNames, EachNameComesBeforeTheNextInTheTable) {
    for (std::size_t i = 0; i + 1 < kNameOrder.size(); ++i) {
        Names pair = {kNameOrder[i + 1], kNameOrder[i]};
        SortNames(pair);
        EXPECT_EQ(pair, (Names{kNameOrder[i], kNameOrder[i + 1]}));
    }
}

TEST(SortNames, SortsTheTableFromEveryStartingOrderTheSame) {
    Names reversed(kNameOrder.rbegin(), kNameOrder.rend());
    Names rotated = kNameOrder;
    std::rotate(rotated.begin(), rotated.begin() + static_cast<std::ptrdiff_t>(rotated.size() / 2),
                rotated.end());
    Names shuffled = kNameOrder;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(27));
    for (Names names : {reversed, rotated, shuffled, kNameOrder}) {
        SortNames(names);
        EXPECT_EQ(names, kNameOrder);
    }
}

TEST(SortNames, InvalidUtf8NamesSortStablyAmongTheOthers) {
    const Names first = {"\xff.jpg", "b.jpg", "\xfe.jpg", "a.jpg"};
    Names one = first;
    Names two(first.rbegin(), first.rend());
    SortNames(one);
    SortNames(two);
    EXPECT_EQ(one, two);
    EXPECT_THAT(one, ::testing::UnorderedElementsAreArray(first));
    // Both bad names read as U+FFFD: the bytes decide between them.
    const auto fe = std::find(one.begin(), one.end(), "\xfe.jpg");
    const auto ff = std::find(one.begin(), one.end(), "\xff.jpg");
    EXPECT_LT(fe, ff);
    EXPECT_LT(std::find(one.begin(), one.end(), "a.jpg"),
              std::find(one.begin(), one.end(), "b.jpg"));
}

TEST(SourceListingFailures, UnreadableFolderGivesNothing) {
    TempFolder folder;
    WriteFile(folder / "file");
    EXPECT_TRUE(ListSourceFiles(folder / "missing").empty());
    EXPECT_TRUE(ListSourceFiles(folder / "file/below").empty());
    EXPECT_TRUE(ListSourceFiles(folder / std::string(300, 'n')).empty());
    EXPECT_TRUE(ListSubfolders(folder / "missing").empty());
}

TEST(SourceListingFailures, EmptyFolderGivesNothing) {
    TempFolder folder;
    EXPECT_TRUE(ListSourceFiles(folder.Path()).empty());
}

} // namespace
} // namespace vernisel
