// The start page and the image pages under real faults. A text file that cannot be
// written whole raises "Cannot create file <path as formed>", an earlier file of that
// name stays byte for byte, and nothing half-written or temporary is left behind.
#include "Faults.h"
#include "builder/ImagePages.h"
#include "builder/Paths.h"
#include "builder/StartPage.h"
#include "builder/TextFile.h"

#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vernisel::test {
namespace {

std::string StartPageBytes(const std::string& count, bool pictures) {
    std::string bytes;
    for (const auto& line : BuildStartPage(count, pictures))
        bytes += EncodeWindows1251(line) + "\r\n";
    return bytes;
}

std::string PageBytes(std::int32_t k, std::int32_t n) {
    const PageLinks links = LinksOf(k, n);
    return BuildImagePage(k, links.left, links.right) + "\r\n";
}

// --- The start page --------------------------------------------------------------

struct StartPageFault {
    const char* name;
    // Before the earlier start page is written (a mount hides what lies below it).
    std::function<SkipReason(const std::string& dest)> prepare;
    // After it: the fault itself.
    std::function<SkipReason(const std::string& dest)> strike;
    std::set<std::string> leftInDest; // what the folder holds afterwards
};

void PrintTo(const StartPageFault& c, std::ostream* os) {
    *os << c.name;
}

class StartPageOnFaultyDisk : public FaultTest,
                              public ::testing::WithParamInterface<StartPageFault> {};

TEST_P(StartPageOnFaultyDisk, EarlierStartPageStaysWholeAndTheErrorNamesThePath) {
    const StartPageFault& c = GetParam();
    const std::string dest = Folder("dest");
    VERNISEL_REQUIRE_FAULT(c.prepare(dest));
    WriteStartPage(dest, "250", true);
    const std::string earlier = ReadFile(dest + "/index.html");
    ASSERT_EQ(earlier, StartPageBytes("250", true));
    VERNISEL_REQUIRE_FAULT(c.strike(dest));

    EXPECT_EQ(ErrorOf([&] { WriteStartPage(dest, "300", true); }),
              "Cannot create file " + dest + "/index.html");
    EXPECT_EQ(ReadFile(dest + "/index.html"), earlier);
    EXPECT_EQ(Entries(dest), c.leftInDest);
}

SkipReason Nothing(const std::string&) {
    return {};
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StartPageOnFaultyDisk,
    ::testing::Values(StartPageFault{"DiskFull",
                                     [](const std::string& d) { return MountTmpfs(d, "size=64k"); },
                                     [](const std::string& d) -> SkipReason {
                                         return FillDisk(d + "/filler") > 0
                                                    ? ""
                                                    : "could not fill the disk";
                                     },
                                     {"index.html", "filler"}},
                      // The root and index.html take both inodes: the replacement cannot be made.
                      StartPageFault{
                          "NoInodeLeft",
                          [](const std::string& d) { return MountTmpfs(d, "nr_inodes=2"); },
                          Nothing,
                          {"index.html"}},
                      StartPageFault{"ReadOnlyMedium", Nothing, MakeReadOnly, {"index.html"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The start page written by the driver with the shim failing its writes.
struct StartPageShimCase {
    const char* name;
    bool earlierPage;
    // The shim's settings for the page about to be written.
    std::function<std::vector<std::string>(const std::string& newPage)> env;
};

void PrintTo(const StartPageShimCase& c, std::ostream* os) {
    *os << c.name;
}

class StartPageWithFailingWrites : public FaultTest,
                                   public ::testing::WithParamInterface<StartPageShimCase> {};

// A count of two million with pictures gives 20,000 thumbnail lines, more than the
// writer's 1 MiB buffer: the page goes out in two writes, the second at the end.
TEST_P(StartPageWithFailingWrites, FailureAtTheEndStillReportsAndKeepsTheEarlierPage) {
    const StartPageShimCase& c = GetParam();
    const std::string dest = Folder("dest");
    std::string earlier;
    if (c.earlierPage) {
        WriteStartPage(dest, "250", true);
        earlier = ReadFile(dest + "/index.html");
    }
    const std::string count = "2000000";
    std::vector<std::string> env = c.env(StartPageBytes(count, true));
    env.push_back("FAILSHIM_PATH_SUBSTR=" + dest + "/");

    const DriverRun run = RunDriver({"startpage", dest, count, "pictures"}, env, true);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "Cannot create file " + dest + "/index.html\n");
    if (c.earlierPage) {
        EXPECT_EQ(ReadFile(dest + "/index.html"), earlier);
        EXPECT_EQ(Entries(dest), std::set<std::string>{"index.html"});
    } else {
        EXPECT_EQ(Entries(dest), std::set<std::string>{});
    }
}

std::vector<std::string> AllButTheLastByte(const std::string& page) {
    return {"FAILSHIM_AFTER_BYTES=" + std::to_string(page.size() - 1)};
}

std::vector<std::string> IoErrorAtTheLastWrite(const std::string&) {
    // The first write (just over 1 MiB) passes; the rest fails part-way.
    return {"FAILSHIM_AFTER_BYTES=1200000", "FAILSHIM_ERRNO=EIO"};
}

std::vector<std::string> CloseIoError(const std::string&) {
    return {"FAILSHIM_CLOSE_ERRNO=EIO"};
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StartPageWithFailingWrites,
    ::testing::Values(StartPageShimCase{"LastByteDoesNotFitOverEarlierPage", true,
                                        AllButTheLastByte},
                      StartPageShimCase{"LastByteDoesNotFitNewPage", false, AllButTheLastByte},
                      StartPageShimCase{"LastWriteIoError", true, IoErrorAtTheLastWrite},
                      StartPageShimCase{"CloseIoErrorOverEarlierPage", true, CloseIoError},
                      StartPageShimCase{"CloseIoErrorNewPage", false, CloseIoError}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The image pages -------------------------------------------------------------

constexpr std::int32_t kPages = 6;
constexpr std::int32_t kFailingPage = 3;

// One way for page 3 of 6 to fail, and the way to make room again.
struct PagesFault {
    const char* name;
    std::function<SkipReason(const std::string& dest)> strike;
    // Writes the pages, with the fault in place or not; gives the error raised, ""
    // for none. A fault on the disk itself stays until makeRoom.
    std::function<std::string(const std::string& dest, bool fault)> generate;
    std::function<SkipReason(const std::string& dest)> makeRoom;
};

void PrintTo(const PagesFault& c, std::ostream* os) {
    *os << c.name;
}

class PagesOnFaultyDisk : public FaultTest, public ::testing::WithParamInterface<PagesFault> {};

TEST_P(PagesOnFaultyDisk, PagesBeforeStayNoLaterPageAndARetryWithRoomWritesAll) {
    const PagesFault& c = GetParam();
    const std::string dest = Folder("dest");
    VERNISEL_REQUIRE_FAULT(c.strike(dest));

    EXPECT_EQ(c.generate(dest, true), "Cannot create file " + ImagePagePath(dest, kFailingPage));
    std::set<std::string> written;
    for (std::int32_t k = 1; k < kFailingPage; ++k) {
        EXPECT_EQ(ReadFile(ImagePagePath(dest, k)), PageBytes(k, kPages)) << k << ".html";
        written.insert(std::to_string(k) + ".html");
    }
    // No page from the failing one on, and no temporary file.
    EXPECT_EQ(Entries(dest + "/wwws"), written);

    VERNISEL_REQUIRE_FAULT(c.makeRoom(dest));
    EXPECT_EQ(c.generate(dest, false), "");
    for (std::int32_t k = 1; k <= kPages; ++k)
        EXPECT_EQ(ReadFile(ImagePagePath(dest, k)), PageBytes(k, kPages)) << k << ".html";
    EXPECT_EQ(Entries(dest + "/wwws").size(), static_cast<std::size_t>(kPages));
}

std::string GenerateHere(const std::string& dest, bool) {
    return ErrorOf([&] { GenerateImagePages(dest, kPages); });
}

// The driver, with the shim failing page 3 when the fault is asked for.
std::function<std::string(const std::string&, bool)>
GenerateWithShim(std::vector<std::string> env) {
    return [env](const std::string& dest, bool fault) {
        std::vector<std::string> all = env;
        all.push_back("FAILSHIM_PATH_SUBSTR=/wwws/" + std::to_string(kFailingPage) + ".html");
        const DriverRun run = RunDriver({"pages", dest, std::to_string(kPages)}, all, fault);
        if (run.exitCode == 0 && run.output == "ok\n")
            return std::string();
        return run.output.substr(0, run.output.find('\n'));
    };
}

SkipReason MakeCollectionFolder(const std::string& dest) {
    return ::mkdir((dest + "/wwws").c_str(), 0777) == 0 ? "" : "cannot make wwws";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PagesOnFaultyDisk,
    ::testing::Values(
        // A full tmpfs, then room for exactly two pages (one 4 KiB page each).
        PagesFault{"DiskFull",
                   [](const std::string& d) -> SkipReason {
                       if (SkipReason r = MountTmpfs(d, "size=64k"); !r.empty())
                           return r;
                       MakeCollectionFolder(d);
                       const std::uint64_t filled = FillDisk(d + "/filler");
                       const std::uint64_t room = std::uint64_t{4096} * (kFailingPage - 1);
                       if (filled < room || filled % 4096 != 0 ||
                           ::truncate((d + "/filler").c_str(), static_cast<off_t>(filled - room)))
                           return "could not leave room for exactly two pages";
                       return {};
                   },
                   GenerateHere,
                   [](const std::string& d) -> SkipReason {
                       return ::unlink((d + "/filler").c_str()) == 0 ? "" : "cannot remove filler";
                   }},
        // Inodes for the root, wwws and two pages.
        PagesFault{"NoInodeLeft",
                   [](const std::string& d) -> SkipReason {
                       if (SkipReason r = MountTmpfs(d, "nr_inodes=4"); !r.empty())
                           return r;
                       return MakeCollectionFolder(d);
                   },
                   GenerateHere,
                   [](const std::string& d) { return RemountTmpfs(d, "nr_inodes=64"); }},
        PagesFault{"WriteIoError", MakeCollectionFolder,
                   GenerateWithShim({"FAILSHIM_AFTER_BYTES=100", "FAILSHIM_ERRNO=EIO"}), Nothing},
        PagesFault{"CloseIoError", MakeCollectionFolder,
                   GenerateWithShim({"FAILSHIM_CLOSE_ERRNO=EIO"}), Nothing}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vernisel::test
