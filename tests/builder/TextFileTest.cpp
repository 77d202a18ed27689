#include "builder/TextFile.h"

#include "RunAtWork.h"
#include "builder/Errors.h"
#include "builder/ImagePages.h"
#include "builder/StartPage.h"
#include "support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace vernisel {
namespace {

using test::Entries;
using test::Exists;
using test::Iconv;
using test::ReadFile;
using test::WriteFile;

std::string Utf8(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// Windows' own converter, the reference there, maps the one unassigned byte 0x98 to
// the control character U+0098 and back; glibc's leaves it unassigned, as the pages do.
bool IsUnassignedByteOfWindows([[maybe_unused]] int byteOrCodePoint) {
#ifdef _WIN32
    return byteOrCodePoint == 0x98;
#else
    return false;
#endif
}

TEST(Windows1251Test, EveryByteOfTheCodePageRoundTripsThroughIconv) {
    int assigned = 0;
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const auto utf8 = Iconv("UTF-8", "WINDOWS-1251", byte);
        if (!utf8 || IsUnassignedByteOfWindows(b))
            continue; // unassigned in the code page
        ++assigned;
        EXPECT_EQ(EncodeWindows1251(*utf8), byte) << "byte " << b;
    }
    EXPECT_EQ(assigned, 255); // all but 0x98
}

TEST(Windows1251Test, EveryOtherCharacterBecomesAQuestionMark) {
    for (char32_t cp = 0x80; cp < 0x30000; ++cp) {
        if ((cp >= 0xD800 && cp <= 0xDFFF) || IsUnassignedByteOfWindows(static_cast<int>(cp)))
            continue;
        const std::string utf8 = Utf8(cp);
        const auto expected = Iconv("WINDOWS-1251", "UTF-8", utf8);
        ASSERT_EQ(EncodeWindows1251(utf8), expected.value_or("?")) << "U+" << std::hex << +cp;
    }
}

TEST(Windows1251Test, IllFormedUtf8BecomesQuestionMarks) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"a\x80z", "a?z"},            // stray continuation byte
        {"\xff", "?"},                // never a UTF-8 byte
        {"\xc0\xaf", "??"},           // overlong "/"
        {"\xe0\x80\xaf", "???"},      // overlong, three bytes
        {"\xed\xa0\x80", "???"},      // a surrogate
        {"\xf4\x90\x80\x80", "????"}, // above U+10FFFF
        {"\xd0", "?"},                // cut off at the end
        {"\xe2\x82z", "?z"},          // cut off: one "?" for the started sequence
        {"\xd0\xd0\x9c", "?\xcc"},    // a new lead byte ends the broken sequence
        {"\xf0\x9f\x98\x80!", "?!"},  // well formed but outside the code page
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeWindows1251(c.in), c.out) << c.in;
}

class SaveLinesTest : public test::TempDirTest {};

TEST_F(SaveLinesTest, EveryLineEndsWithOneCrLf) {
    const struct {
        LineList lines;
        std::string bytes;
    } cases[] = {
        {{}, ""},
        {{"abc"}, "abc\r\n"},
        {{""}, "\r\n"},
        {{"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {{"Моя коллекция", "€ ✓"},
         "\xcc\xee\xff \xea\xee\xeb\xeb\xe5\xea\xf6\xe8\xff\r\n\x88 ?\r\n"},
    };
    for (const auto& c : cases) {
        const std::string path = At("out.html");
        SaveLines(path, c.lines);
        EXPECT_EQ(ReadFile(path), c.bytes);
    }
}

TEST_F(SaveLinesTest, ReplacesALongerFileWholly) {
    const std::string path = At("index.html");
    WriteFile(path, std::string(5000, 'x'));
    SaveLines(path, {"new"});
    EXPECT_EQ(ReadFile(path), "new\r\n");
    EXPECT_EQ(Entries(Dir()), std::set<std::string>{"index.html"}); // no temporary left
}

TEST_F(SaveLinesTest, CannotCreateNamesThePathAsFormed) {
    WriteFile(At("plain"), "x");
    const std::string cases[] = {
        At("missing/index.html"),            // folder does not exist
        At("plain/index.html"),              // a path through a regular file
        At(std::string(300, 'n') + ".html"), // a name longer than the file system allows
        Dir() + "//missing//wwws/1.html",    // doubled separators stay as formed
    };
    for (const std::string& path : cases) {
        EXPECT_EQ(test::ErrorOf([&] { SaveLines(path, {"x"}); }), "Cannot create file " + path);
    }
    EXPECT_EQ(Entries(Dir()), std::set<std::string>{"plain"});
}

TEST_F(SaveLinesTest, AFolderInTheWayIsNotReplaced) {
    const std::string path = At("index.html");
    std::filesystem::create_directory(path);
    WriteFile(path + "/keep", "k");
    EXPECT_THROW(SaveLines(path, {"x"}), CreateFileError);
    EXPECT_EQ(ReadFile(path + "/keep"), "k");
    EXPECT_EQ(Entries(Dir()), std::set<std::string>{"index.html"});
}

// A full disk while writing: the new file is never left half written, and an
// earlier file stays whole.
TEST_F(SaveLinesTest, FailedWriteKeepsEarlierFileAndLeavesNothingBehind) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no limit on the size of a process's files to stand in "
                    "for a full disk";
#else
    const LineList big(100, std::string(50, 'b'));
    const struct {
        const char* name;
        std::optional<std::string> earlier;
    } cases[] = {{"new.html", std::nullopt}, {"old.html", std::string("old contents\r\n")}};
    for (const auto& c : cases) {
        const std::string path = At(c.name);
        if (c.earlier)
            WriteFile(path, *c.earlier);
        std::string message;
        {
            test::FileSizeLimit limit(1000);
            message = test::ErrorOf([&] { SaveLines(path, big); });
        }
        EXPECT_EQ(message, "Cannot create file " + path);
        EXPECT_EQ(Exists(path), c.earlier.has_value());
        if (c.earlier) {
            EXPECT_EQ(ReadFile(path), *c.earlier);
        }
    }
    EXPECT_EQ(Entries(Dir()), std::set<std::string>{"old.html"});
#endif
}

TEST_F(SaveLinesTest, NewFileIsReadableByOthers) {
    // The umask decides, as for any file the user creates; a temporary-file mode
    // (0600) must not leak into the result on replace. On Windows the temporary is a
    // hidden file, which the page must not stay.
    const std::string path = At("index.html");
#ifdef _WIN32
    SaveLines(path, {"1"});
    SaveLines(path, {"2"});
    const DWORD attributes = ::GetFileAttributesW(test::FsPath(path).c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), 0u);
#else
    const mode_t old = ::umask(022);
    SaveLines(path, {"1"});
    SaveLines(path, {"2"});
    ::umask(old);
    const auto perms = std::filesystem::status(path).permissions();
    EXPECT_EQ(perms, std::filesystem::perms(0644));
#endif
    EXPECT_EQ(ReadFile(path), "2\r\n");
}

// Hidden temporary files that a killed run left are removed by the next run that writes
// in their folder. One that a run still at work holds locked stays, and so does anything
// that only looks like one.
TEST_F(SaveLinesTest, LeftoverTemporariesGoThoseOfARunAtWorkStay) {
    test::MakeFolder(At("wwws"));
    test::MakeFolder(At("lines"));
    const struct {
        const char* name;
        std::string folder;
        std::function<void()> write;
        std::set<std::string> written;
    } cases[] = {
        {"start page", Dir(), [&] { WriteStartPage(Dir(), "5", false); }, {"index.html"}},
        {"pages", At("wwws"), [&] { GenerateImagePages(Dir(), 2); }, {"1.html", "2.html"}},
        {"SaveLines", At("lines"), [&] { SaveLines(At("lines/a.txt"), {"a"}); }, {"a.txt"}},
    };
    const std::set<std::string> stay = {".vernisel-5f3a.tmp", ".vernisel-notes.txt",
                                        "vernisel-77.tmp", ".vernisel-.tmp"};
    for (const auto& c : cases) {
        WriteFile(c.folder + "/.vernisel-9c1e0d.tmp", std::string(3000, 'p'));
        WriteFile(c.folder + "/.vernisel-17.tmp", "");
        for (const std::string& name : stay)
            WriteFile(c.folder + "/" + name, "kept");
        {
            // The file of a run at work, held as that run does.
            const test::HeldByARunAtWork busy(c.folder + "/.vernisel-5f3a.tmp");
            c.write();
        }
        std::set<std::string> expected = stay;
        expected.insert(c.written.begin(), c.written.end());
        std::set<std::string> names = Entries(c.folder);
        names.erase("wwws");
        names.erase("lines");
        EXPECT_EQ(names, expected) << c.name;
        for (const std::string& name : stay)
            EXPECT_EQ(ReadFile(c.folder + "/" + name), "kept") << c.name << ": " << name;
        for (const std::string& name : stay)
            std::filesystem::remove(c.folder + "/" + name);
    }
}

// On Windows a file is made in a hidden folder of its own inside its folder and moved
// out under its name (the system then searches the folder for one new name per file,
// not two). What a killed run left there goes at the next run, and the folder with it;
// the file of a run at work stays, and the folder too until that run is over.
TEST_F(SaveLinesTest, TheWorkFolderOfKilledRunsGoesThatOfARunAtWorkStays) {
#ifndef _WIN32
    GTEST_SKIP() << "files are made unnamed or beside their names here";
#else
    test::MakeFolder(At("wwws"));
    const std::string work = At("wwws/.vernisel-work.tmp");
    test::MakeFolder(work);
    WriteFile(work + "/.vernisel-9c1e0d.tmp", "left by a killed run");
    GenerateImagePages(Dir(), 2);
    EXPECT_EQ(Entries(At("wwws")), (std::set<std::string>{"1.html", "2.html"}));

    test::MakeFolder(work);
    WriteFile(work + "/.vernisel-5f3a.tmp", "being written");
    WriteFile(work + "/.vernisel-17.tmp", "");
    {
        const test::HeldByARunAtWork busy(work + "/.vernisel-5f3a.tmp");
        GenerateImagePages(Dir(), 3);
    }
    EXPECT_EQ(Entries(At("wwws")),
              (std::set<std::string>{".vernisel-work.tmp", "1.html", "2.html", "3.html"}));
    EXPECT_EQ(Entries(work), (std::set<std::string>{".vernisel-5f3a.tmp"}));
    EXPECT_EQ(ReadFile(work + "/.vernisel-5f3a.tmp"), "being written");

    // That run over, the next one takes its leftover away, with the folder.
    GenerateImagePages(Dir(), 3);
    EXPECT_EQ(Entries(At("wwws")), (std::set<std::string>{"1.html", "2.html", "3.html"}));
#endif
}

} // namespace
} // namespace vernisel
