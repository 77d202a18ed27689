#include "listing/FileListing.h"

#include "support/TestSupport.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tuple>

namespace vernisel {
namespace {

using test::TempFolder;
using test::WriteFile;
using Names = std::vector<std::string>;

struct OrderCase {
    const char* what;
    Names expected; // in the order the list must show
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.what;
}

const OrderCase kOrderCases[] = {
    {"whole names compared as text", {"IMG10.JPG", "img2.jpg"}},
    {"case ignored", {"A.jpg", "b.png", "notes.txt"}},
    {"names without a dot", {"apple.png", "photo.jpg", "README"}},
    // Byte order would put "ё" (U+0451) after "я" and "Я" before "а".
    {"cyrillic", {"арбуз.jpg", "Елена.jpg", "ёлка.jpg", "жук.jpg", "Яблоко.jpg"}},
    {"yo weighs as ye", {"ёж.jpg", "ель.jpg", "жук.jpg"}},
    {"accented latin", {"Eagle.jpg", "Ébène.jpg", "école.jpg", "etoile.jpg", "zèbre.jpg"}},
    {"accent decides between equal letters", {"E.jpg", "É.jpg", "F.jpg"}},
    {"names equal but for case keep byte order", {"A.jpg", "a.jpg", "B.jpg", "b.jpg"}},
};

class SortOrder : public ::testing::TestWithParam<std::tuple<OrderCase, std::string>> {};

TEST_P(SortOrder, SortsEveryStartingOrderTheSame) {
    const auto& [order, locale] = GetParam();
    Names reversed(order.expected.rbegin(), order.expected.rend());
    Names rotated = order.expected;
    std::rotate(rotated.begin(), rotated.begin() + 1, rotated.end());
    for (Names names : {reversed, rotated, order.expected}) {
        SortNames(names, locale);
        EXPECT_EQ(names, order.expected) << order.what << " in locale '" << locale << "'";
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, SortOrder,
                         ::testing::Combine(::testing::ValuesIn(kOrderCases),
                                            ::testing::Values(std::string(), std::string("en_US"),
                                                              std::string("ru_RU"),
                                                              std::string("de_DE"))));

TEST(SortNames, InvalidUtf8NamesSortStablyAmongTheOthers) {
    const Names first = {"\xff.jpg", "b.jpg", "\xfe.jpg", "a.jpg"};
    Names one = first;
    Names two(first.rbegin(), first.rend());
    SortNames(one, "");
    SortNames(two, "");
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
