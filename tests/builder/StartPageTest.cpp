/*
 * Checks the start page byte for byte: a head line, one thumbnail line for each full hundred up to
 * the count, and a body line that shows the count as typed. BuildStartPage gives the lines, and
 * WriteStartPage puts them into index.html in Windows-1251, each ended by CR LF. The count is
 * converted to a number only when pictures are wanted, so the same text may pass without them and
 * fail with them. The later tests cover failures and replacement, where an earlier page must stay
 * whole until a complete new one takes its place.
 */
#include "builder/StartPage.h"

#include "PathForms.h"
#include "builder/Errors.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vernisel {
namespace {

using test::Entries;
using test::Exists;
using test::ReadFile;
using test::WriteFile;

// The page's pieces as the bytes that must land in the file (Windows-1251).
const std::string kHead = "<html> <head><title>\xd1\xf2\xe0\xf0\xf2\xee\xe2\xe0\xff "
                          "\xf1\xf2\xf0\xe0\xed\xe8\xf6\xe0</title></head><body><p "
                          "align=\"center\">&nbsp;</p>";
// The link has a backslash, as the page's bytes must, on every system; it is not a path of the
// system the test runs on.
const std::string kBodyStart =
    "<p align=\"center\">&nbsp;</p><p align=\"center\">&nbsp;</p><p align=\"center\">&nbsp;</p>"
    "<p align=\"center\">&nbsp;</p><p align=\"center\">&nbsp;</p><p align=\"center\"><font "
    "size=\"5\"><a href=\"wwws\\1.html\">\xcc\xee\xff "
    "\xea\xee\xeb\xeb\xe5\xea\xf6\xe8\xff</a></font></p><p align=\"center\">&nbsp;</p><p "
    "align=\"center\">\xd1\xee\xe4\xe5\xf0\xe6\xe8\xf2 &nbsp;";
const std::string kBodyEnd = "&nbsp; \xc8\xe7\xee\xe1\xf0\xe0\xe6\xe5\xed\xe8\xe9</p></body> "
                             "</html> ";

// Takes the count as bytes already in the code page, since nothing is encoded here.
std::string Body(const std::string& countBytes) {
    return kBodyStart + countBytes + kBodyEnd + "\r\n";
}

// One byte for each Cyrillic letter: a lost blank, or a letter saved as UTF-8, shows here as a
// wrong length before it shows as a long mismatch in the page tests.
TEST(StartPagePiecesTest, LiteralsHaveTheirLengths) {
    EXPECT_EQ(kHead.size(), 87u);
    EXPECT_EQ(kBodyStart.size(), 284u);
    // "&nbsp; " with the eleven-letter word makes 18, then "</p>" 4, "</body> " 8 with its blank
    // and "</html> " 8 with its blank.
    EXPECT_EQ(kBodyEnd.size(), 18u + 4u + 8u + 8u);
}

class StartPageTest : public test::TempDirTest {
protected:
    // Reads the file back, so that the encoding and the line ends are checked along with the text.
    std::string Written(const std::string& count, bool withPictures) {
        WriteStartPage(Dir(), count, withPictures);
        return ReadFile(At("index.html"));
    }
};

TEST_F(StartPageTest, Count250WithPictures) {
    // 100 and 200 fit into 250, 300 does not. The page link starts with a backslash and the
    // picture's source does not, and two blanks stand before src.
    EXPECT_EQ(Written("250", true), kHead + "\r\n" +
                                        "<p><a href=\"\\wwws\\100.html\"><img border=\"1\"  "
                                        "src=\"wwws\\images\\100.jpg\" ></a></p>\r\n"
                                        "<p><a href=\"\\wwws\\200.html\"><img border=\"1\"  "
                                        "src=\"wwws\\images\\200.jpg\" ></a></p>\r\n" +
                                        Body("250"));
}

TEST_F(StartPageTest, EmptyCountWithoutPictures) {
    // An empty count passes only because no pictures are asked for; with them it is a
    // ConvertError, as a later test shows.
    const std::string page = Written("", false);
    EXPECT_EQ(page, kHead + "\r\n" + Body(""));
    EXPECT_NE(page.find("\xd1\xee\xe4\xe5\xf0\xe6\xe8\xf2 &nbsp;&nbsp; \xc8"), std::string::npos);
}

TEST_F(StartPageTest, NoThumbnailsBelowOneHundred) {
    // "$63" is hexadecimal for 99, just below the first thumbnail. Negative counts convert too and
    // give none.
    for (const char* count : {"99", "0", "-300", "-99", "$63"}) {
        EXPECT_EQ(Written(count, true), kHead + "\r\n" + Body(count)) << count;
    }
}

TEST_F(StartPageTest, LeadingBlankConvertsAndStaysInTheText) {
    // A blank before the number is accepted, unlike one after it: "12 " is refused further down.
    EXPECT_EQ(Written(" 100", true), kHead + "\r\n" +
                                         "<p><a href=\"\\wwws\\100.html\"><img border=\"1\"  "
                                         "src=\"wwws\\images\\100.jpg\" ></a></p>\r\n" +
                                         Body(" 100"));
}

TEST_F(StartPageTest, HexCountIsConvertedButWrittenAsTyped) {
    const LineList lines = BuildStartPage("$12C", true); // 300
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "<p><a href=\"\\wwws\\300.html\"><img border=\"1\"  "
                        "src=\"wwws\\images\\300.jpg\" ></a></p>");
    EXPECT_NE(lines[4].find("&nbsp;$12C&nbsp;"), std::string::npos);
}

TEST_F(StartPageTest, Count1000GivesTenThumbnails) {
    const std::string page = Written("1000", true);
    std::string expected = kHead + "\r\n";
    // The count itself is included when it is a full hundred.
    for (const char* t : {"100", "200", "300", "400", "500", "600", "700", "800", "900", "1000"}) {
        expected += std::string("<p><a href=\"\\wwws\\") + t + ".html\"><img border=\"1\"  " +
                    "src=\"wwws\\images\\" + t + ".jpg\" ></a></p>\r\n";
    }
    EXPECT_EQ(page, expected + Body("1000"));
}

TEST_F(StartPageTest, EachCreationStartsAfresh) {
    Written("250", true);
    const LineList again = BuildStartPage("120", true);
    // Head, one thumbnail and body: nothing of the 250 page before it is carried over.
    EXPECT_EQ(again.size(), 3u);
    Written("120", true);
    EXPECT_EQ(ReadFile(At("index.html")), kHead + "\r\n" +
                                              "<p><a href=\"\\wwws\\100.html\"><img border=\"1\"  "
                                              "src=\"wwws\\images\\100.jpg\" ></a></p>\r\n" +
                                              Body("120"));
}

// Pictures are off because this text is not a number and would be refused with them.
TEST_F(StartPageTest, CountTextIsWrittenInTheCodePage) {
    // Cyrillic as its Windows-1251 bytes; a character outside the code page as "?".
    EXPECT_EQ(Written("сто ✓ 5", false), kHead + "\r\n" + Body("\xf1\xf2\xee ? 5"));
}

TEST_F(StartPageTest, CountThatDoesNotConvertWritesNothing) {
    const std::string path = At("index.html");
    // Nothing, a trailing blank, letters, and one more than the largest 32-bit signed number.
    for (const char* count : {"", "12 ", "abc", "2147483648"}) {
        EXPECT_THROW(WriteStartPage(Dir(), count, true), ConvertError) << count;
        EXPECT_FALSE(Exists(path));
    }
    // The same with a page already there: the conversion must fail before the file is touched.
    // "1e3" shows that an exponent is not accepted.
    WriteFile(path, "earlier");
    try {
        WriteStartPage(Dir(), "1e3", true);
        FAIL() << "accepted";
    } catch (const BuildError& e) {
        EXPECT_STREQ(e.what(), "'1e3' is not a valid integer value");
    }
    EXPECT_EQ(ReadFile(path), "earlier");
}

TEST_F(StartPageTest, CannotCreateNamesThePathAsFormed) {
    WriteFile(At("plain"), "x");
    // Three folders that cannot hold a file: one that does not exist, one that is a plain file,
    // and one whose name of 300 characters is longer than the 255 that common file systems allow.
    for (const std::string& dest : {At("missing"), At("plain"), At(std::string(300, 'd'))}) {
        EXPECT_EQ(test::ErrorOf([&] { WriteStartPage(dest, "5", false); }),
                  "Cannot create file " + dest + std::string(test::kSeparator) + "index.html");
    }
}

TEST_F(StartPageTest, FailedReplaceKeepsTheEarlierPage) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no limit on the size of a process's files to stand in "
                    "for a full disk";
#else
    const std::string path = At("index.html");
    WriteFile(path, "earlier page");
    // A short page that fails in its only write, and a long one that fails after
    // parts of it went out.
    const struct {
        const char* count;
        // The page for 2000 has 20 thumbnails of over 80 bytes each, well past 1000 bytes. The
        // second limit is 1.5 MiB, which the long page exceeds.
        std::size_t limit;
    } cases[] = {{"2000", 1000}, {"3000000", std::size_t{3} << 19}};
    for (const auto& c : cases) {
        std::string message;
        {
            // The limit lives only inside these braces, so that it does not reach into the checks
            // and whatever they print.
            test::FileSizeLimit limit(c.limit);
            message = test::ErrorOf([&] { WriteStartPage(Dir(), c.count, true); });
        }
        EXPECT_NE(message, "") << c.count;
        EXPECT_EQ(ReadFile(path), "earlier page");
    }
    // Both failed runs must also have cleared away what they had written beside the page.
    EXPECT_EQ(Entries(Dir()), std::set<std::string>{"index.html"});
#endif
}

// The start page is compared with the earlier one as it is made, piece by piece: only
// an earlier page with exactly the same bytes is left alone (same file, same
// modification time); any other is replaced by the new page, permission bits kept. The
// page of a count of three million is about 2 MB, several of the writer's pieces.
TEST_F(StartPageTest, EarlierPageOfEveryShapeEndsAsTheNewOne) {
    const std::string path = At("index.html");
    WriteStartPage(Dir(), "3000000", true);
    const std::string fresh = ReadFile(path);
    // The table below flips the byte at just this offset, 1572864, so the page has to be longer
    // than that.
    ASSERT_GT(fresh.size(), std::size_t{3} << 20 >> 1);
    const auto flipped = [&](std::size_t at) {
        std::string bytes = fresh;
        // Changes the lowest bit of one byte and keeps the length, so only a comparison of the
        // bytes can find the difference.
        bytes[at] ^= 1;
        return bytes;
    };
    const struct {
        const char* name;
        std::string earlier;
    } cases[] = {
        {"the same", fresh},
        {"longer, the same start", fresh + "more\r\n"},
        {"cut short by a byte", fresh.substr(0, fresh.size() - 1)},
        {"cut short in the first piece", fresh.substr(0, 1000)},
        {"the first byte differs", flipped(0)},
        {"a byte of the second piece differs", flipped((std::size_t{3} << 20) / 2)},
        {"the last byte differs", flipped(fresh.size() - 1)},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        WriteFile(path, c.earlier);
#ifndef _WIN32 // Windows has no permission bits to keep
        // Not a mode that new files usually get, so finding it afterwards means that it was
        // carried over to the new page.
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
#endif
        // Without an old time, a page rewritten within one tick of the clock could pass for one
        // left alone. The identity is taken after this and after the mode is set, since both
        // change the file's data.
        test::MakeOld(path);
        const test::FileIdentity before = test::IdentityOf(path);
        WriteStartPage(Dir(), "3000000", true);
        // Not EXPECT_EQ: a difference would print megabytes.
        EXPECT_TRUE(ReadFile(path) == fresh) << c.name;
        const test::FileIdentity after = test::IdentityOf(path);
        if (c.earlier == fresh) {
            EXPECT_EQ(after, before) << c.name;
        } else {
            EXPECT_NE(after.modified, before.modified) << c.name;
        }
#ifndef _WIN32
        EXPECT_EQ(after.mode, 0640u) << c.name;
#endif
        EXPECT_EQ(Entries(Dir()), std::set<std::string>{"index.html"}) << c.name;
    }
}

// A page larger than the writer's buffer is written in several pieces; it must be
// the same page that the line list gives.
TEST_F(StartPageTest, HugeCountIsWrittenCompletely) {
    const std::string page = Written("3000000", true);
    std::string expected;
    // The lines come without line ends and not yet encoded, so both are added here as the writer
    // must add them.
    for (const std::string& line : BuildStartPage("3000000", true))
        expected += EncodeWindows1251(line) + "\r\n";
    // Not EXPECT_EQ: a difference would print megabytes.
    EXPECT_TRUE(page == expected) << page.size() << " bytes written, " << expected.size()
                                  << " expected";
    const std::string last = "<p><a href=\"\\wwws\\3000000.html\"><img border=\"1\"  "
                             "src=\"wwws\\images\\3000000.jpg\" ></a></p>\r\n";
    // Counts back from the end, over the body and one thumbnail line, to show that the last
    // thumbnail was not lost between two pieces.
    EXPECT_EQ(page.substr(page.size() - Body("3000000").size() - last.size(), last.size()), last);
    // 30000 thumbnails, the head and the body.
    EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 30002);
}

} // namespace
} // namespace vernisel
