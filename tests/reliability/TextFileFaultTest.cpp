// The start page and the image pages under real faults. A text file that cannot be
// written whole raises "Cannot create file <path as formed>", an earlier file of that
// name stays byte for byte, and nothing half-written or temporary is left behind.
#include "Faults.h"
#include "builder/ImagePages.h"
#include "builder/Paths.h"
#include "builder/StartPage.h"
#include "builder/TextFile.h"

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace vernisel::test {
namespace {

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
    [](const auto& test) { return std::string(test.param.name); });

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
    env.push_back("FAULTSHIM_PATH_SUBSTR=" + dest + "/");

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
    return {"FAULTSHIM_AFTER_BYTES=" + std::to_string(page.size() - 1)};
}

std::vector<std::string> IoErrorAtTheLastWrite(const std::string&) {
    // The first write (just over 1 MiB) passes; the rest fails part-way.
    return {"FAULTSHIM_AFTER_BYTES=1200000", "FAULTSHIM_ERRNO=EIO"};
}

// The disk reports that what it accepted did not reach it: the page is never named.
std::vector<std::string> SyncIoError(const std::string&) {
    return {"FAULTSHIM_SYNC_ERRNO=EIO"};
}

// A file system without unnamed files: the page is written into a hidden temporary,
// which goes again when the page fails.
std::vector<std::string> HiddenTemporaryLastByteDoesNotFit(const std::string& page) {
    std::vector<std::string> env = AllButTheLastByte(page);
    env.push_back("FAULTSHIM_NO_TMPFILE=1");
    return env;
}

std::vector<std::string> HiddenTemporarySyncIoError(const std::string&) {
    return {"FAULTSHIM_SYNC_ERRNO=EIO", "FAULTSHIM_NO_TMPFILE=1"};
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StartPageWithFailingWrites,
    ::testing::Values(StartPageShimCase{"LastByteDoesNotFitOverEarlierPage", true,
                                        AllButTheLastByte},
                      StartPageShimCase{"LastByteDoesNotFitNewPage", false, AllButTheLastByte},
                      StartPageShimCase{"LastWriteIoError", true, IoErrorAtTheLastWrite},
                      StartPageShimCase{"SyncIoErrorOverEarlierPage", true, SyncIoError},
                      StartPageShimCase{"SyncIoErrorNewPage", false, SyncIoError},
                      StartPageShimCase{"HiddenTemporaryLastByteDoesNotFitOverEarlierPage", true,
                                        HiddenTemporaryLastByteDoesNotFit},
                      StartPageShimCase{"HiddenTemporaryLastByteDoesNotFitNewPage", false,
                                        HiddenTemporaryLastByteDoesNotFit},
                      StartPageShimCase{"HiddenTemporarySyncIoErrorOverEarlierPage", true,
                                        HiddenTemporarySyncIoError}),
    [](const auto& test) { return std::string(test.param.name); });

// --- The image pages -------------------------------------------------------------

constexpr std::int32_t kPages = 6;

// One way for the pages to fail, and the way to make room again.
struct PagesFault {
    const char* name;
    std::int32_t failing; // the page the error names: none from it on is there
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

    EXPECT_EQ(c.generate(dest, true), "Cannot create file " + ImagePagePath(dest, c.failing));
    std::set<std::string> written;
    for (std::int32_t k = 1; k < c.failing; ++k) {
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

// The driver, with the shim failing the pages' files when the fault is asked for. A page
// is written into a file without a name until it is on the disk, so the shim knows the
// pages by their folder alone.
std::function<std::string(const std::string&, bool)>
GenerateWithShim(std::vector<std::string> env) {
    return [env](const std::string& dest, bool fault) {
        std::vector<std::string> all = env;
        all.push_back("FAULTSHIM_PATH_SUBSTR=/wwws/");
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
        PagesFault{"DiskFull", 3,
                   [](const std::string& d) -> SkipReason {
                       if (SkipReason r = MountTmpfs(d, "size=64k"); !r.empty())
                           return r;
                       MakeCollectionFolder(d);
                       const std::uint64_t filled = FillDisk(d + "/filler");
                       const std::uint64_t room = std::uint64_t{4096} * 2;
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
        PagesFault{"NoInodeLeft", 3,
                   [](const std::string& d) -> SkipReason {
                       if (SkipReason r = MountTmpfs(d, "nr_inodes=4"); !r.empty())
                           return r;
                       return MakeCollectionFolder(d);
                   },
                   GenerateHere,
                   [](const std::string& d) { return RemountTmpfs(d, "nr_inodes=64"); }},
        // Room for pages 1 and 2 and a little of page 3.
        PagesFault{"WriteIoError", 3, MakeCollectionFolder,
                   GenerateWithShim({"FAULTSHIM_AFTER_BYTES=" +
                                         std::to_string(PageBytes(1, kPages).size() +
                                                        PageBytes(2, kPages).size() + 100),
                                     "FAULTSHIM_ERRNO=EIO"}),
                   Nothing},
        // The disk reports that the pages it accepted did not reach it: no page is named
        // before it is on the disk, so none of them is there.
        PagesFault{"SyncIoError", 1, MakeCollectionFolder,
                   GenerateWithShim({"FAULTSHIM_SYNC_ERRNO=EIO"}), Nothing},
        // The same on a file system without unnamed files: each page is a hidden
        // temporary until it is named, and a failed one goes again.
        PagesFault{"HiddenTemporaryWriteIoError", 3, MakeCollectionFolder,
                   GenerateWithShim({"FAULTSHIM_AFTER_BYTES=" +
                                         std::to_string(PageBytes(1, kPages).size() +
                                                        PageBytes(2, kPages).size() + 100),
                                     "FAULTSHIM_ERRNO=EIO", "FAULTSHIM_NO_TMPFILE=1"}),
                   Nothing},
        PagesFault{"HiddenTemporarySyncIoError", 1, MakeCollectionFolder,
                   GenerateWithShim({"FAULTSHIM_SYNC_ERRNO=EIO", "FAULTSHIM_NO_TMPFILE=1"}),
                   Nothing}),
    [](const auto& test) { return std::string(test.param.name); });

// --- Pages in several batches -----------------------------------------------------

// With few descriptors (160) the driver writes its pages in batches of about sixty,
// sized to the descriptors it has free, each synced and named while the next one is
// written. A fault in a later batch keeps every page before
// the one it names and gives none after it a name, however far the batch before it got.
constexpr std::int32_t kBatchedPages = 200;

struct BatchedPagesFault {
    const char* name;
    std::int32_t failing; // the page the error names
    std::vector<std::string> env;
};

void PrintTo(const BatchedPagesFault& c, std::ostream* os) {
    *os << c.name;
}

// The shim lets through the bytes of the pages before failing, and 100 more.
std::string WritesFailFrom(std::int32_t failing) {
    std::size_t bytes = 100;
    for (std::int32_t k = 1; k < failing; ++k)
        bytes += PageBytes(k, kBatchedPages).size();
    return "FAULTSHIM_AFTER_BYTES=" + std::to_string(bytes);
}

class PagesInBatches : public FaultTest, public ::testing::WithParamInterface<BatchedPagesFault> {};

TEST_P(PagesInBatches, PagesBeforeTheFaultStayNoneAfterAndARetryWritesAll) {
    const BatchedPagesFault& c = GetParam();
    const std::string dest = Folder("dest");
    ASSERT_EQ(MakeCollectionFolder(dest), "");
    const std::vector<std::string> args{"--open-files", "160", "pages", dest,
                                        std::to_string(kBatchedPages)};
    std::vector<std::string> env = c.env;
    env.push_back("FAULTSHIM_PATH_SUBSTR=/wwws/");

    const DriverRun failed = RunDriver(args, env, true);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.output, "Cannot create file " + ImagePagePath(dest, c.failing) + "\n");
    std::set<std::string> written;
    for (std::int32_t k = 1; k < c.failing; ++k) {
        EXPECT_EQ(ReadFile(ImagePagePath(dest, k)), PageBytes(k, kBatchedPages)) << k;
        written.insert(std::to_string(k) + ".html");
    }
    EXPECT_EQ(Entries(dest + "/wwws"), written); // nothing later, no temporary

    const DriverRun retry = RunDriver(args, {}, false);
    EXPECT_EQ(retry.output, "ok\n");
    for (std::int32_t k = 1; k <= kBatchedPages; ++k)
        EXPECT_EQ(ReadFile(ImagePagePath(dest, k)), PageBytes(k, kBatchedPages)) << k;
    EXPECT_EQ(Entries(dest + "/wwws").size(), static_cast<std::size_t>(kBatchedPages));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PagesInBatches,
    ::testing::Values(
        // The first page of the second batch, while the first is being named.
        BatchedPagesFault{
            "WriteIoErrorAfterAFullBatch", 65, {WritesFailFrom(65), "FAULTSHIM_ERRNO=EIO"}},
        // In the middle of the third batch, two batches named before it.
        BatchedPagesFault{
            "WriteIoErrorInTheThirdBatch", 150, {WritesFailFrom(150), "FAULTSHIM_ERRNO=EIO"}},
        BatchedPagesFault{"HiddenTemporaryWriteIoError",
                          150,
                          {WritesFailFrom(150), "FAULTSHIM_ERRNO=EIO", "FAULTSHIM_NO_TMPFILE=1"}},
        // The first batch fails its sync while the second is written: neither gets a name.
        BatchedPagesFault{"SyncIoError", 1, {"FAULTSHIM_SYNC_ERRNO=EIO"}},
        BatchedPagesFault{"HiddenTemporarySyncIoError",
                          1,
                          {"FAULTSHIM_SYNC_ERRNO=EIO", "FAULTSHIM_NO_TMPFILE=1"}}),
    [](const auto& test) { return std::string(test.param.name); });

// --- What a replacement keeps ---------------------------------------------------------

// A writer of one text file: the start page or page 1 of 1.
struct TextWriter {
    const char* name;
    std::string (*file)(const std::string& dest);
    std::string (*bytes)();
    std::string (*write)(const std::string& dest); // the error raised, "" for none
};

void PrintTo(const TextWriter& w, std::ostream* os) {
    *os << w.name;
}

const TextWriter kStartPageWriter{
    "StartPage", [](const std::string& d) { return d + "/index.html"; },
    [] { return StartPageBytes("5", false); },
    [](const std::string& d) { return ErrorOf([&] { WriteStartPage(d, "5", false); }); }};

const TextWriter kPageWriter{
    "Page", [](const std::string& d) { return d + "/wwws/1.html"; }, [] { return PageBytes(1, 1); },
    [](const std::string& d) { return ErrorOf([&] { GenerateImagePages(d, 1); }); }};

// What stands at a text file's path before it is written again, and what must come of it.
struct ReplaceRule {
    const char* name;
    // Sets up the path (its folder exists) with the earlier file; fresh is what the
    // writer is about to write. Gives a skip reason where the case cannot be made here.
    std::function<SkipReason(const std::string& path, const std::string& fresh)> prepare;
    // "Cannot create file <path>", and the earlier file stays as it was.
    bool raises;
    // Written in place or not at all: the same file as before.
    bool sameFile;
};

void PrintTo(const ReplaceRule& c, std::ostream* os) {
    *os << c.name;
}

constexpr std::string_view kEarlier = "earlier page\r\n";

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

struct Facts {
    bool link = false;
    std::string linkTarget;
    bool exists = false;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

// The path itself (a symlink or not) and the file it leads to.
Facts FactsOf(const std::string& path) {
    Facts f;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        f.link = true;
        f.linkTarget = std::filesystem::read_symlink(path).string();
    }
    if (::stat(path.c_str(), &st) == 0) {
        f.exists = true;
        f.mode = st.st_mode & 07777;
        f.owner = st.st_uid;
        f.group = st.st_gid;
    }
    return f;
}

SkipReason PlainWithMode(const std::string& path, mode_t mode, std::string_view bytes) {
    WriteFile(path, bytes);
    return ::chmod(path.c_str(), mode) == 0 ? "" : "chmod failed";
}

SkipReason RootOnly() {
    return ::geteuid() == 0 ? "" : "needs root";
}

class ReplacingTextFile
    : public FaultTest,
      public ::testing::WithParamInterface<std::tuple<TextWriter, ReplaceRule>> {};

// A text file written over an earlier one keeps what the file system says of it: the
// same kind of entry at the path (a symlink stays a link to the same place), the same
// permission bits, owner and group; a file that may not be written is left untouched.
TEST_P(ReplacingTextFile, KeepsWhatTheFileSystemSaysOfTheFile) {
    const auto& [writer, rule] = GetParam();
    const std::string dest = Folder("dest");
    ASSERT_EQ(::mkdir((dest + "/wwws").c_str(), 0777), 0);
    const std::string path = writer.file(dest);
    VERNISEL_REQUIRE_FAULT(rule.prepare(path, writer.bytes()));
    const Facts before = FactsOf(path);
    const std::string earlier = before.exists ? ReadFile(path) : "";
    const std::uint64_t inode = InodeOf(path);

    const std::string error = writer.write(dest);
    RestoreDacCapabilities();
    ::chmod(FolderOf(path).c_str(), 0755);

    EXPECT_EQ(error, rule.raises ? "Cannot create file " + path : "");
    EXPECT_EQ(ReadFile(path), rule.raises ? earlier : writer.bytes());
    const Facts after = FactsOf(path);
    EXPECT_EQ(after.link, before.link);
    EXPECT_EQ(after.linkTarget, before.linkTarget);
    if (before.exists) {
        EXPECT_EQ(after.mode, before.mode) << std::oct << after.mode << " for " << before.mode;
        EXPECT_EQ(after.owner, before.owner);
        EXPECT_EQ(after.group, before.group);
    }
    if (rule.sameFile) {
        EXPECT_EQ(InodeOf(path), inode);
    }
    // Nothing else was left in the folder: no temporary file.
    std::set<std::string> names = Entries(FolderOf(path));
    std::erase_if(names, [](const std::string& n) { return n.starts_with(".vernisel-"); });
    EXPECT_EQ(names, Entries(FolderOf(path)));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ReplacingTextFile,
    ::testing::Combine(
        ::testing::Values(kStartPageWriter, kPageWriter),
        ::testing::Values(
            ReplaceRule{"PrivateModeKept",
                        [](const std::string& p, const std::string&) {
                            return PlainWithMode(p, 0600, kEarlier);
                        },
                        false, false},
            ReplaceRule{"ReadOnlyRaisesAndStays",
                        [](const std::string& p, const std::string&) {
                            return PlainWithMode(p, 0444, kEarlier);
                        },
                        true, true},
            // Denied access is told even when the bytes would not change.
            ReplaceRule{"ReadOnlyWithTheSameBytesRaises",
                        [](const std::string& p, const std::string& fresh) {
                            return PlainWithMode(p, 0444, fresh);
                        },
                        true, true},
            // Root may write a file that has any write bit at all.
            ReplaceRule{"GroupWritableReplacedByRoot",
                        [](const std::string& p, const std::string&) -> SkipReason {
                            if (SkipReason r = RootOnly(); !r.empty())
                                return r;
                            return PlainWithMode(p, 0464, kEarlier);
                        },
                        false, false},
            ReplaceRule{"OwnerAndGroupKept",
                        [](const std::string& p, const std::string&) -> SkipReason {
                            if (SkipReason r = RootOnly(); !r.empty())
                                return r;
                            PlainWithMode(p, 0640, kEarlier);
                            return ::chown(p.c_str(), 1234, 5678) == 0 ? "" : "chown failed";
                        },
                        false, false},
            ReplaceRule{"SymlinkInTheSameFolderFollowed",
                        [](const std::string& p, const std::string&) -> SkipReason {
                            PlainWithMode(FolderOf(p) + "/real.html", 0640, kEarlier);
                            return ::symlink("real.html", p.c_str()) == 0 ? "" : "symlink failed";
                        },
                        false, false},
            ReplaceRule{"SymlinkToAnotherFolderFollowed",
                        [](const std::string& p, const std::string&) -> SkipReason {
                            const std::string elsewhere = FolderOf(FolderOf(p)) + "/elsewhere";
                            std::filesystem::create_directory(elsewhere);
                            PlainWithMode(elsewhere + "/real.html", 0600, kEarlier);
                            return ::symlink((elsewhere + "/real.html").c_str(), p.c_str()) == 0
                                       ? ""
                                       : "symlink failed";
                        },
                        false, false},
            ReplaceRule{"DanglingSymlinkGetsItsFile",
                        [](const std::string& p, const std::string&) -> SkipReason {
                            return ::symlink("absent.html", p.c_str()) == 0 ? "" : "symlink failed";
                        },
                        false, false},
            // No file can be made in the folder: the file itself is written, in place.
            ReplaceRule{"WritableFileInAFolderThatTakesNoNewFile",
                        [](const std::string& p, const std::string&) -> SkipReason {
                            PlainWithMode(p, 0644, std::string(5000, 'x'));
                            if (::chmod(FolderOf(p).c_str(), 0555) != 0)
                                return "chmod failed";
                            return DropDacCapabilities();
                        },
                        false, true})),
    [](const auto& test) {
        return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param).name;
    });

// Pages over earlier pages of mode 0200 (the owner may write, not read), made on a
// file system without unnamed files, the run ended as by a kill right before its first
// sync: its temporaries are left in the folder. A later run by a user who is not root
// (root without its DAC capabilities) must still take their locks and remove them.
TEST_F(FaultTest, LeftoverTemporariesOfPagesOfMode0200AreRemovedByAUserWhoIsNotRoot) {
    const std::string dest = Folder("dest");
    const std::string pages = CollectionFolderPath(dest);
    std::filesystem::create_directories(pages);
    constexpr std::int32_t kEarlierPages = 4;
    for (std::int32_t k = 1; k <= kEarlierPages; ++k) {
        WriteFile(ImagePagePath(dest, k), "earlier");
        ASSERT_EQ(::chmod(ImagePagePath(dest, k).c_str(), 0200), 0);
    }
    const DriverRun killed = RunDriver({"pages", dest, std::to_string(kEarlierPages)},
                                       {"FAULTSHIM_NO_TMPFILE=1", "FAULTSHIM_EXIT_AT=sync"}, true);
    ASSERT_EQ(killed.exitCode, 137) << "the run did not come to its sync";
    std::size_t leftovers = 0;
    for (const std::string& name : Entries(pages))
        leftovers += name.starts_with(".vernisel-") ? 1U : 0U;
    ASSERT_GT(leftovers, 0U) << "the killed run left no temporary to clean";
    // A leftover that had been given the page's mode before the kill, as an earlier
    // version of the program did.
    WriteFile(pages + "/.vernisel-0123456789abcdef.tmp", "leftover");
    ASSERT_EQ(::chmod((pages + "/.vernisel-0123456789abcdef.tmp").c_str(), 0200), 0);

    VERNISEL_REQUIRE_FAULT(DropDacCapabilities());
    EXPECT_NO_THROW(GenerateImagePages(dest, kEarlierPages));
    RestoreDacCapabilities();
    std::set<std::string> want;
    for (std::int32_t k = 1; k <= kEarlierPages; ++k) {
        want.insert(std::to_string(k) + ".html");
        EXPECT_EQ(ReadFile(ImagePagePath(dest, k)), PageBytes(k, kEarlierPages)) << k;
        struct stat st {};
        ASSERT_EQ(::stat(ImagePagePath(dest, k).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0200U) << "page " << k << " lost its mode";
    }
    EXPECT_EQ(Entries(pages), want) << "a leftover temporary is still there";
}

// Pages through a driver allowed only 24 descriptors (soft and hard limit), over an
// album of a few hundred: the batches are sized to the descriptors free, and every page
// is written; a second run finds them all right.
TEST_F(FaultTest, PagesWithTwentyFourDescriptorsAreAllWritten) {
    Watchdog watchdog(120);
    constexpr std::int32_t kMany = 300;
    const std::string dest = Folder("dest");
    ASSERT_EQ(MakeCollectionFolder(dest), "");
    const std::vector<std::string> args{"--open-files", "24", "pages", dest, std::to_string(kMany)};
    const std::string count = At("out-of-descriptors");
    EXPECT_EQ(RunDriver(args, {"FAULTSHIM_EMFILE_LOG=" + count}, true).output, "ok\n");
    EXPECT_EQ(ReadFile(count), "0\n") << "opens that found no descriptor free";
    for (std::int32_t k = 1; k <= kMany; ++k)
        EXPECT_EQ(ReadFile(ImagePagePath(dest, k)), PageBytes(k, kMany)) << k;
    EXPECT_EQ(Entries(dest + "/wwws").size(), static_cast<std::size_t>(kMany));
    EXPECT_EQ(RunDriver(args, {}, false).output, "ok\n");
}

// A page that cannot be made because no descriptor is left carries that reason.
TEST_F(FaultTest, NoDescriptorLeftForAPageIsNamedInTheError) {
    const std::string dest = Folder("dest");
    ASSERT_EQ(MakeCollectionFolder(dest), "");
    const DriverRun run =
        RunDriver({"pages", dest, std::to_string(kPages)},
                  {"FAULTSHIM_NO_TMPFILE=1", "FAULTSHIM_EMFILE_SUBSTR=.vernisel-"}, true);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "Cannot create file " + ImagePagePath(dest, 1) + " [TooManyOpenFiles]\n");
    EXPECT_EQ(Entries(dest + "/wwws"), std::set<std::string>{});
}

} // namespace
} // namespace vernisel::test
