/*
 * Checks the exact strings that the path functions form from a destination folder, a file name or
 * a number. A table of folders, one per kind of root or folder, goes through all the forms at
 * once, and the smaller tests take the cases that the table leaves out: folders that already end
 * in a separator, the largest number, names that are not valid text. Expected paths are written
 * out per system, since the separator differs. Nothing here touches the disk.
 */
#include "builder/Paths.h"

#include <gtest/gtest.h>

namespace vernisel {
namespace {

struct Forms {
    std::string_view dest;
    std::string collection, images, image7, source, page12, start;
};

// A root keeps its separator and the plain concatenation doubles it; no form is
// ever normalised. The image pages' form keeps "/" on Windows too.
#ifdef _WIN32
const Forms kForms[] = {
    {"C:\\", "C:\\\\wwws\\", "C:\\\\wwws\\images\\", "C:\\\\wwws\\images\\7.jpg", "C:\\\\a.jpg",
     "C:\\/wwws/12.html", "C:\\index.html"},
    {"C:\\Photos", "C:\\Photos\\wwws\\", "C:\\Photos\\wwws\\images\\",
     "C:\\Photos\\wwws\\images\\7.jpg", "C:\\Photos\\a.jpg", "C:\\Photos/wwws/12.html",
     "C:\\Photos\\index.html"},
    {"\\\\server\\share", "\\\\server\\share\\wwws\\", "\\\\server\\share\\wwws\\images\\",
     "\\\\server\\share\\wwws\\images\\7.jpg", "\\\\server\\share\\a.jpg",
     "\\\\server\\share/wwws/12.html", "\\\\server\\share\\index.html"},
};
#else
// The start page is the form that does not double a root's separator: "/" gives "/index.html",
// while the source form gives "//a.jpg".
const Forms kForms[] = {
    {"/", "//wwws/", "//wwws/images/", "//wwws/images/7.jpg", "//a.jpg", "//wwws/12.html",
     "/index.html"},
    {"/photos", "/photos/wwws/", "/photos/wwws/images/", "/photos/wwws/images/7.jpg",
     "/photos/a.jpg", "/photos/wwws/12.html", "/photos/index.html"},
};
#endif

TEST(PathsTest, FormsAfterRootAndAfterFolder) {
    for (const Forms& c : kForms) {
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
    struct Case {
        std::string_view folder;
        std::string expected;
    };
#ifdef _WIN32
    // Only "\\" ends a root on Windows: a folder ending in "/" is not one the folder
    // lists give.
    const Case cases[] = {{"C:\\", "C:\\index.html"},
                          {"C:\\Photos", "C:\\Photos\\index.html"},
                          {"C:\\Photos\\", "C:\\Photos\\index.html"},
                          {"C:\\Photos/", "C:\\Photos/\\index.html"}};
#else
    // A backslash is an ordinary character in a POSIX name, so "/photos\" still gets its "/".
    const Case cases[] = {{"/", "/index.html"},
                          {"/photos", "/photos/index.html"},
                          {"/photos/", "/photos/index.html"},
                          {"/photos\\", "/photos\\/index.html"}};
#endif
    for (const Case& c : cases) {
        EXPECT_EQ(JoinPath(c.folder, "index.html"), c.expected) << c.folder;
    }
}

TEST(PathsTest, NumbersArePlainDecimal) {
    // Taken from the function so that the image checks hold with either separator; the page path
    // below can be spelled out, as it has "/" everywhere.
    const std::string images = ImagesFolderPath("d");
    EXPECT_EQ(ImagePath("d", 1), images + "1.jpg");
    EXPECT_EQ(ImagePath("d", 100), images + "100.jpg");
    // The largest 32-bit signed number, written without grouping or a sign.
    EXPECT_EQ(ImagePagePath("d", 2147483647), "d/wwws/2147483647.html");
}

TEST(PathsTest, NamesAreKeptAsBytes) {
    // The first two bytes can't occur in UTF-8, so any conversion on the way would change or
    // reject the name.
    const std::string name = "\xff\xfe \xd0\x9c.jpg";
    EXPECT_EQ(SourcePath("src", name), JoinPath("src", name));
    // Skips four bytes: "src" and one separator.
    EXPECT_EQ(SourcePath("src", name).substr(4), name);
}

// A name in a message: control characters written out, everything else as it is.
TEST(PathsTest, PrintableNameWritesOutControlCharactersOnly) {
    // The NUL row gives its length, 9, because a string made from the bare literal would end at
    // the NUL. The backslash row stays as it is, so a shown "\n" may stand for a line feed or for
    // those two characters.
    const struct {
        std::string name, shown;
    } cases[] = {
        {"b\nvernisel-album: all fine.jpg", "b\\nvernisel-album: all fine.jpg"},
        {"a\rb\tc", "a\\rb\\tc"},
        {std::string("nul\0bell\x07", 9), "nul\\x00bell\\x07"},
        {"esc\x1b[2Jdel\x7f", "esc\\x1b[2Jdel\\x7f"},
        {"Фото \xff\\ back.jpg", "Фото \xff\\ back.jpg"}, // UTF-8, stray bytes, backslash
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintableName(c.name), c.shown);
}

} // namespace
} // namespace vernisel
