#include "builder/ImagePages.h"

#include "PathForms.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <vector>

#ifndef _WIN32
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace vernisel {
namespace {

using test::Entries;
using test::ReadFile;
using test::WriteFile;

const std::string kPage1Of3 =
    "<html><head><title>N1</title></head> <body><p align=\"center\" ><img border=\"1\" "
    "src=\"images/1.jpg\" ></p> <p align=\"center\"><div align=\"center\"> <table "
    "width=\"171\" bordercolor=\"#000000\" style=\"border-collapse: collapse\" cellpadding=\"0\" "
    "cellspacing=\"0\" ><tr>  <td width=\"80\" height=\"36\" style=\"border-left-style: solid; "
    "border-left-width: 1; border-top-style: solid; border-top-width: 1; border-bottom-style: "
    "solid; border-bottom-width: 1\"> &nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; "
    "<a href=1.html>1</a></td><td width=\"79\" height=\"36\" style=\"border-style: solid; "
    "border-width: 1\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; <a "
    "href=2.html>2</a></td>   </tr>  </table></div> </body></html> \r\n";

// The file of page k with links left and right, from the page above.
std::string ExpectedFile(std::int32_t k, std::int32_t left, std::int32_t right) {
    std::string page = kPage1Of3;
    const auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = page.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        page.replace(at, from.size(), to);
    };
    const std::string K = std::to_string(k), L = std::to_string(left), R = std::to_string(right);
    replace("<title>N1<", "<title>N" + K + "<");
    replace("images/1.jpg", "images/" + K + ".jpg");
    // The right link first: a new left link of 2 would be found in its place.
    replace("<a href=2.html>2</a>", "<a href=" + R + ".html>" + R + "</a>");
    replace("<a href=1.html>1</a>", "<a href=" + L + ".html>" + L + "</a>");
    return page;
}

TEST(ImagePageTest, PageOneOfThreeIs711Bytes) {
    ASSERT_EQ(kPage1Of3.size(), 711u);
    EXPECT_EQ(BuildImagePage(1, 1, 2) + "\r\n", kPage1Of3);
}

TEST(ImagePageTest, SizeIsFixedPartPlusDigitsTwice) {
    const std::string page = BuildImagePage(2147483647, 2147483646, 1);
    EXPECT_EQ(page.size(), 703u + 2 * (10 + 10 + 1));
    EXPECT_EQ(page + "\r\n", ExpectedFile(2147483647, 2147483646, 1));
}

TEST(ImagePageTest, LinkPairs) {
    const struct {
        std::int32_t n;
        std::vector<PageLinks> links;
    } cases[] = {
        {1, {{1, 1}}},
        {2, {{1, 2}, {1, 1}}},
        {4, {{1, 2}, {1, 3}, {2, 4}, {3, 1}}},
    };
    for (const auto& c : cases) {
        for (std::int32_t k = 1; k <= c.n; ++k) {
            const PageLinks links = LinksOf(k, c.n);
            const PageLinks& want = c.links[static_cast<std::size_t>(k - 1)];
            EXPECT_EQ(links.left, want.left) << "page " << k << " of " << c.n;
            EXPECT_EQ(links.right, want.right) << "page " << k << " of " << c.n;
        }
    }
}

class ImagePagesTest : public test::TempDirTest {
protected:
    void SetUp() override { std::filesystem::create_directories(At("wwws/images")); }
};

TEST_F(ImagePagesTest, WritesEveryPageWithItsLinks) {
    const struct {
        std::int32_t n;
        std::vector<PageLinks> links;
    } cases[] = {
        {4, {{1, 2}, {1, 3}, {2, 4}, {3, 1}}},
        {2, {{1, 2}, {1, 1}}},
        {1, {{1, 1}}},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(At("wwws"));
        std::filesystem::create_directory(At("wwws"));
        GenerateImagePages(Dir(), c.n);
        std::set<std::string> names;
        for (std::int32_t k = 1; k <= c.n; ++k) {
            const PageLinks& l = c.links[static_cast<std::size_t>(k - 1)];
            names.insert(std::to_string(k) + ".html");
            EXPECT_EQ(ReadFile(At("wwws/" + std::to_string(k) + ".html")),
                      ExpectedFile(k, l.left, l.right))
                << "page " << k << " of " << c.n;
        }
        EXPECT_EQ(Entries(At("wwws")), names);
    }
}

TEST_F(ImagePagesTest, NoPagesForZeroOrLess) {
    for (const std::int32_t n : {0, -1, -2147483647 - 1}) {
        GenerateImagePages(Dir(), n);
        EXPECT_EQ(Entries(At("wwws")), std::set<std::string>{"images"});
    }
    // Not even the folder is needed then.
    EXPECT_NO_THROW(GenerateImagePages(At("missing"), 0));
}

TEST_F(ImagePagesTest, ReplacesEarlierPages) {
    WriteFile(At("wwws/2.html"), std::string(2000, 'x'));
    GenerateImagePages(Dir(), 3);
    EXPECT_EQ(ReadFile(At("wwws/2.html")), ExpectedFile(2, 1, 3));
    EXPECT_EQ(Entries(At("wwws")), (std::set<std::string>{"1.html", "2.html", "3.html", "images"}));
}

// A page that already holds its bytes is not written again: the same file with the same
// modification time, which a mirror of the album by modification time relies on. A page
// whose bytes differ, even at the same size, is replaced and keeps its permission bits.
TEST_F(ImagePagesTest, PagesAlreadyRightAreLeftAloneTheOthersReplaced) {
    GenerateImagePages(Dir(), 3);
    std::string spoilt = ExpectedFile(1, 1, 2);
    spoilt[100] ^= 1;
    WriteFile(At("wwws/1.html"), spoilt);
#ifndef _WIN32 // Windows has no permission bits to keep
    ASSERT_EQ(::chmod(At("wwws/3.html").c_str(), 0600), 0);
#endif
    std::vector<test::FileIdentity> before;
    for (int k = 1; k <= 3; ++k) {
        test::MakeOld(At("wwws/" + std::to_string(k) + ".html"));
        before.push_back(test::IdentityOf(At("wwws/" + std::to_string(k) + ".html")));
    }

    // Four pages now: page 2 stays as it was, page 3's right link leads to page 4.
    GenerateImagePages(Dir(), 4);
    const PageLinks links[] = {{1, 2}, {1, 3}, {2, 4}, {3, 1}};
    for (std::int32_t k = 1; k <= 4; ++k) {
        const PageLinks& l = links[k - 1];
        EXPECT_EQ(ReadFile(At("wwws/" + std::to_string(k) + ".html")),
                  ExpectedFile(k, l.left, l.right))
            << k;
    }
    EXPECT_EQ(test::IdentityOf(At("wwws/2.html")), before[1]);
    const test::FileIdentity page1 = test::IdentityOf(At("wwws/1.html"));
    const test::FileIdentity page3 = test::IdentityOf(At("wwws/3.html"));
    EXPECT_NE(page1.modified, before[0].modified);
    EXPECT_NE(page3.modified, before[2].modified);
#ifndef _WIN32
    EXPECT_EQ(page3.mode, 0600u);
#endif
    EXPECT_EQ(Entries(At("wwws")),
              (std::set<std::string>{"1.html", "2.html", "3.html", "4.html", "images"}));
}

// The pages ahead are read while earlier ones are written, many at once: each page is
// still compared with its own file, over far more pages than are read ahead, whatever
// their sizes (a page that differs only by one byte, one that is shorter, one too large
// to be read ahead).
TEST_F(ImagePagesTest, EveryPageIsComparedWithItsOwnFileWhenManyAreReadAhead) {
    constexpr std::int32_t kCount = 300;
    GenerateImagePages(Dir(), kCount);
    const auto pathOf = [&](std::int32_t k) { return At("wwws/" + std::to_string(k) + ".html"); };
    const auto expected = [&](std::int32_t k) {
        const PageLinks l = LinksOf(k, kCount);
        return ExpectedFile(k, l.left, l.right);
    };
    std::set<std::int32_t> spoilt;
    for (std::int32_t k = 5; k <= kCount; k += 7) {
        std::string page = expected(k);
        page[page.size() / 2] ^= 1;
        WriteFile(pathOf(k), page);
        spoilt.insert(k);
    }
    WriteFile(pathOf(100), expected(100).substr(0, 300));
    WriteFile(pathOf(200), std::string(std::size_t{1} << 17, 'x'));
    spoilt.insert({100, 200});
    std::vector<test::FileIdentity> before(kCount + 1);
    for (std::int32_t k = 1; k <= kCount; ++k) {
        test::MakeOld(pathOf(k));
        before[static_cast<std::size_t>(k)] = test::IdentityOf(pathOf(k));
    }

    GenerateImagePages(Dir(), kCount);
    for (std::int32_t k = 1; k <= kCount; ++k) {
        EXPECT_EQ(ReadFile(pathOf(k)), expected(k)) << k;
        const test::FileIdentity now = test::IdentityOf(pathOf(k));
        if (spoilt.count(k) != 0)
            EXPECT_NE(now.modified, before[static_cast<std::size_t>(k)].modified) << k;
        else
            EXPECT_EQ(now, before[static_cast<std::size_t>(k)]) << k;
    }
}

#ifndef _WIN32
// Pages found right are only read: they keep their access times, so that "Готово" over a
// large album that is already right leaves no file entries to be written back.
TEST_F(ImagePagesTest, PagesFoundRightKeepTheirAccessTimes) {
    constexpr std::int32_t kCount = 3;
    GenerateImagePages(Dir(), kCount);
    const auto pathOf = [&](std::int32_t k) { return At("wwws/" + std::to_string(k) + ".html"); };
    const timespec old{::time(nullptr) - 3 * 24 * 3600, 0};
    const auto makeAccessedLongAgo = [&](const std::string& path) {
        const timespec times[2] = {old, {0, UTIME_OMIT}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    };
    const auto accessedAt = [](const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_atim.tv_sec;
    };
    // Where a plain read leaves the access time alone (a file system mounted noatime),
    // there is nothing to see.
    makeAccessedLongAgo(pathOf(1));
    ReadFile(pathOf(1));
    if (accessedAt(pathOf(1)) == old.tv_sec)
        GTEST_SKIP() << "a read here does not change a file's access time";

    for (std::int32_t k = 1; k <= kCount; ++k)
        makeAccessedLongAgo(pathOf(k));
    GenerateImagePages(Dir(), kCount);
    for (std::int32_t k = 1; k <= kCount; ++k)
        EXPECT_EQ(accessedAt(pathOf(k)), old.tv_sec) << k;
}
#endif

TEST_F(ImagePagesTest, MissingFolderNamesTheFirstPage) {
    EXPECT_EQ(test::ErrorOf([&] { GenerateImagePages(At("missing"), 3); }),
              "Cannot create file " + At("missing") + std::string(test::kPagesFolder) + "1.html");
}

// A page that cannot be written stops the run: earlier pages stay, no later page
// is written, and a retry starts again at page 1.
TEST_F(ImagePagesTest, FailureStopsAndRetryWritesEveryPage) {
    std::filesystem::create_directory(At("wwws/3.html"));
    EXPECT_EQ(test::ErrorOf([&] { GenerateImagePages(Dir(), 5); }),
              "Cannot create file " + Dir() + std::string(test::kPagesFolder) + "3.html");
    EXPECT_EQ(Entries(At("wwws")), (std::set<std::string>{"1.html", "2.html", "3.html", "images"}));
    EXPECT_EQ(ReadFile(At("wwws/2.html")), ExpectedFile(2, 1, 3));

    WriteFile(At("wwws/1.html"), "spoilt");
    std::filesystem::remove(At("wwws/3.html"));
    GenerateImagePages(Dir(), 5);
    const PageLinks links[] = {{1, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 1}};
    for (std::int32_t k = 1; k <= 5; ++k) {
        const PageLinks& l = links[k - 1];
        EXPECT_EQ(ReadFile(At("wwws/" + std::to_string(k) + ".html")),
                  ExpectedFile(k, l.left, l.right));
    }
}

TEST_F(ImagePagesTest, PagesDoNotNeedImages) {
    GenerateImagePages(Dir(), 12);
    EXPECT_EQ(ReadFile(At("wwws/12.html")), ExpectedFile(12, 11, 1));
    EXPECT_EQ(ReadFile(At("wwws/10.html")), ExpectedFile(10, 9, 11));
}

} // namespace
} // namespace vernisel
