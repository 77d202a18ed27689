#include "builder/Paths.h"

#include <gtest/gtest.h>

namespace vernisel {
namespace {

// A root keeps its separator and the plain concatenation doubles it; no form is
// ever normalised.
TEST(PathsTest, FormsAfterRootAndAfterFolder) {
    struct Forms {
        std::string_view dest;
        std::string collection, images, image7, source, page12, start;
    };
    const Forms cases[] = {
        {"/", "//wwws/", "//wwws/images/", "//wwws/images/7.jpg", "//a.jpg", "//wwws/12.html",
         "/index.html"},
        {"/photos", "/photos/wwws/", "/photos/wwws/images/", "/photos/wwws/images/7.jpg",
         "/photos/a.jpg", "/photos/wwws/12.html", "/photos/index.html"},
    };
    for (const Forms& c : cases) {
        SCOPED_TRACE(std::string(c.dest));
        EXPECT_EQ(CollectionFolderPath(c.dest), c.collection);
        EXPECT_EQ(ImagesFolderPath(c.dest), c.images);
        EXPECT_EQ(ImagePath(c.dest, 7), c.image7);
        EXPECT_EQ(SourcePath(c.dest, "a.jpg"), c.source);
        EXPECT_EQ(ImagePagePath(c.dest, 12), c.page12);
        EXPECT_EQ(StartPagePath(c.dest), c.start);
    }
}

TEST(PathsTest, JoinPathAddsSeparatorOnlyWhenMissing) {
    EXPECT_EQ(JoinPath("/", "index.html"), "/index.html");
    EXPECT_EQ(JoinPath("/photos", "index.html"), "/photos/index.html");
    EXPECT_EQ(JoinPath("/photos/", "index.html"), "/photos/index.html");
}

TEST(PathsTest, NumbersArePlainDecimal) {
    EXPECT_EQ(ImagePath("/d", 1), "/d/wwws/images/1.jpg");
    EXPECT_EQ(ImagePath("/d", 100), "/d/wwws/images/100.jpg");
    EXPECT_EQ(ImagePagePath("/d", 2147483647), "/d/wwws/2147483647.html");
}

TEST(PathsTest, NamesAreKeptAsBytes) {
    const std::string name = "\xff\xfe \xd0\x9c.jpg";
    EXPECT_EQ(SourcePath("/src", name), "/src/" + name);
}

} // namespace
} // namespace vernisel
