// Every sync whose failure the program must report: a folder's sync at the end of the
// import and of the pages, and the sync of each name through its file where the folder's
// own sync may not reach the disk (a FUSE destination), for files just named and for
// files a run finds already right. The shim makes the one sync fail with EIO after it
// ran, as a disk does whose writes failed after they were accepted; the run must say
// so, and a run after it, without the fault, completes the work.
#include "Faults.h"
#include "builder/Paths.h"

#include <string>
#include <vector>

namespace vernisel::test {
namespace {

constexpr std::int32_t kPages = 6;
const std::vector<std::string> kSources = {"a.jpg", "b.jpg", "c.jpg"};

enum class Work { Import, Pages, StartPage };

struct SyncFault {
    const char* name;
    Work work;
    bool throughFuse; // the destination seen through bindfs
    bool rerun;       // a run without the fault first: the faulty one finds all right
    // The path text of the descriptors whose sync fails (after dest), and which syncs.
    const char* pathAfterDest;
    const char* what; // "folders" or "files"
    // What the faulty run prints, dest put in for {}, and its exit code.
    const char* output;
    int exitCode;
};

void PrintTo(const SyncFault& c, std::ostream* os) {
    *os << c.name;
}

std::string Expand(const std::string& text, const std::string& dest) {
    std::string out;
    for (const char c : text) {
        if (c == '@')
            out += dest;
        else
            out += c;
    }
    return out;
}

std::vector<std::string> Command(Work work, const std::string& src, const std::string& dest) {
    switch (work) {
    case Work::Import: {
        std::vector<std::string> args = {"--report", "import", src, dest};
        args.insert(args.end(), kSources.begin(), kSources.end());
        return args;
    }
    case Work::Pages:
        return {"pages", dest, std::to_string(kPages)};
    case Work::StartPage:
        break;
    }
    return {"startpage", dest, "250", "pictures"};
}

// What the work leaves when it has run to its end: false with the first wrong file.
::testing::AssertionResult Done(Work work, const std::string& dest) {
    switch (work) {
    case Work::Import:
        for (std::size_t i = 0; i < kSources.size(); ++i) {
            const std::string image = ImagePath(dest, static_cast<std::int32_t>(i + 1));
            if (!Exists(image) || ReadFile(image) != Photo(kSources[i], 3000 + 1000 * i))
                return ::testing::AssertionFailure() << image << " is not whole";
        }
        return ::testing::AssertionSuccess();
    case Work::Pages:
        for (std::int32_t k = 1; k <= kPages; ++k) {
            const std::string page = ImagePagePath(dest, k);
            if (!Exists(page) || ReadFile(page) != PageBytes(k, kPages))
                return ::testing::AssertionFailure() << page << " is not right";
        }
        return ::testing::AssertionSuccess();
    case Work::StartPage:
        break;
    }
    if (!Exists(StartPagePath(dest)) ||
        ReadFile(StartPagePath(dest)) != StartPageBytes("250", true))
        return ::testing::AssertionFailure() << "index.html is not right";
    return ::testing::AssertionSuccess();
}

class SyncFails : public FaultTest, public ::testing::WithParamInterface<SyncFault> {};

TEST_P(SyncFails, TheRunReportsWhatItCoversAndTheNextRunCompletesTheWork) {
    const SyncFault& c = GetParam();
    const std::string src = Folder("src");
    for (std::size_t i = 0; i < kSources.size(); ++i)
        WriteFile(src + "/" + kSources[i], Photo(kSources[i], 3000 + 1000 * i));
    std::string dest = Folder("disk/dest");
    if (c.throughFuse) {
        const std::string view = Folder("view");
        VERNISEL_REQUIRE_FAULT(MountFuseView(At("disk"), view));
        dest = view + "/dest";
    }
    if (c.work == Work::Pages)
        MakeFolder(dest + "/wwws");
    const std::vector<std::string> args = Command(c.work, src, dest);
    if (c.rerun) {
        ASSERT_EQ(RunDriver(args, {}, false).output, "ok\n");
        ASSERT_TRUE(Done(c.work, dest));
    }

    const DriverRun failed =
        RunDriver(args,
                  {"FAULTSHIM_PATH_SUBSTR=" + dest + c.pathAfterDest, "FAULTSHIM_SYNC_ERRNO=EIO",
                   std::string("FAULTSHIM_SYNC_WHAT=") + c.what},
                  true);
    EXPECT_EQ(failed.exitCode, c.exitCode);
    EXPECT_EQ(failed.output, Expand(c.output, dest));

    // The files whose sync failed are whole where they stand; the next run makes their
    // names durable, or writes them again, and completes the work.
    const DriverRun next = RunDriver(args, {}, false);
    EXPECT_EQ(next.output, "ok\n");
    EXPECT_TRUE(Done(c.work, dest));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SyncFails,
    ::testing::Values(
        // The import's last sync of the images folder: no image can be vouched for.
        SyncFault{"ImportImagesFolder", Work::Import, false, false, "/wwws/images", "folders",
                  "failed 1 WriteFailed\nfailed 2 WriteFailed\nfailed 3 WriteFailed\nok\n", 0},
        // The same where every image was there already (a killed run named them).
        SyncFault{"ImportImagesFolderAllFound", Work::Import, false, true, "/wwws/images",
                  "folders",
                  "failed 1 WriteFailed\nfailed 2 WriteFailed\nfailed 3 WriteFailed\nok\n", 0},
        // The syncs of the collection folder and of the album folder.
        SyncFault{"ImportAlbumFolders", Work::Import, false, false, "", "folders",
                  "failed 1 WriteFailed\nfailed 2 WriteFailed\nfailed 3 WriteFailed\nok\n", 0},
        // Through FUSE: the sync of one image's name through its file, when it was just
        // named, and when it was found.
        SyncFault{"ImportNameThroughFuse", Work::Import, true, false, "/wwws/images/2.jpg", "files",
                  "failed 2 WriteFailed\nok\n", 0},
        SyncFault{"ImportFoundNameThroughFuse", Work::Import, true, true, "/wwws/images/2.jpg",
                  "files", "failed 2 WriteFailed\nok\n", 0},
        // The pages' last sync of their folder, after writing them and after finding
        // them all right.
        SyncFault{"PagesFolder", Work::Pages, false, false, "/wwws", "folders",
                  "Cannot create file @/wwws/1.html\n", 1},
        SyncFault{"PagesFolderAllFound", Work::Pages, false, true, "/wwws", "folders",
                  "Cannot create file @/wwws/1.html\n", 1},
        // Through FUSE: the sync of page 3's name, just named and found.
        SyncFault{"PageNameThroughFuse", Work::Pages, true, false, "/wwws/3.html", "files",
                  "Cannot create file @/wwws/3.html\n", 1},
        SyncFault{"PageFoundNameThroughFuse", Work::Pages, true, true, "/wwws/3.html", "files",
                  "Cannot create file @/wwws/3.html\n", 1},
        // The start page: its folder's sync, and through FUSE its name's.
        SyncFault{"StartPageFolder", Work::StartPage, false, false, "", "folders",
                  "Cannot create file @/index.html\n", 1},
        SyncFault{"StartPageFolderFound", Work::StartPage, false, true, "", "folders",
                  "Cannot create file @/index.html\n", 1},
        SyncFault{"StartPageNameThroughFuse", Work::StartPage, true, false, "/index.html", "files",
                  "Cannot create file @/index.html\n", 1},
        SyncFault{"StartPageFoundNameThroughFuse", Work::StartPage, true, true, "/index.html",
                  "files", "Cannot create file @/index.html\n", 1}),
    [](const auto& test) { return std::string(test.param.name); });

// On a file system that neither renames without replacing nor has unnamed files (FUSE
// daemons among them), a file gets its name as a second name of its hidden temporary,
// which is then removed. Where the file system refuses that removal for a moment, the
// run asks again and leaves nothing behind; where it keeps refusing, the run says so
// for the file concerned, and the next run removes the leftover.
struct LeftSecondName {
    const char* name;
    Work work;
    const char* unlinkFails; // FAULTSHIM_UNLINK_FAILS
    const char* output;      // dest put in for @
    int exitCode;
};

void PrintTo(const LeftSecondName& c, std::ostream* os) {
    *os << c.name;
}

class HiddenSecondName : public FaultTest, public ::testing::WithParamInterface<LeftSecondName> {};

std::vector<std::string> Leftovers(const std::string& folder) {
    std::vector<std::string> found;
    for (const std::string& name : Entries(folder)) {
        if (name.starts_with(".vernisel-"))
            found.push_back(name);
    }
    return found;
}

TEST_P(HiddenSecondName, IsRemovedInTheSameRunOrTheRunSaysItCouldNotBe) {
    const LeftSecondName& c = GetParam();
    const std::string src = Folder("src");
    for (std::size_t i = 0; i < kSources.size(); ++i)
        WriteFile(src + "/" + kSources[i], Photo(kSources[i], 3000 + 1000 * i));
    const std::string dest = Folder("dest");
    if (c.work == Work::Pages)
        MakeFolder(dest + "/wwws");
    const std::string folder = c.work == Work::Import ? dest + "/wwws/images" : dest + "/wwws";
    const std::vector<std::string> args = Command(c.work, src, dest);

    const DriverRun run = RunDriver(args,
                                    {"FAULTSHIM_NO_TMPFILE=1", "FAULTSHIM_NO_RENAME_NOREPLACE=1",
                                     std::string("FAULTSHIM_UNLINK_FAILS=") + c.unlinkFails},
                                    true);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.output, Expand(c.output, dest));
    if (run.output == "ok\n") {
        EXPECT_EQ(Leftovers(folder), std::vector<std::string>{}) << "reported ok";
    }

    const DriverRun next = RunDriver(args, {}, false);
    EXPECT_EQ(next.output, "ok\n");
    EXPECT_TRUE(Done(c.work, dest));
    EXPECT_EQ(Leftovers(folder), std::vector<std::string>{}) << "after the next run";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HiddenSecondName,
    ::testing::Values(
        LeftSecondName{"ImportRefusedOnce", Work::Import, "1", "ok\n", 0},
        LeftSecondName{"ImportRefusedAlways", Work::Import, "-1",
                       "failed 1 WriteFailed\nfailed 2 WriteFailed\nfailed 3 WriteFailed\nok\n", 0},
        LeftSecondName{"PagesRefusedOnce", Work::Pages, "1", "ok\n", 0},
        LeftSecondName{"PagesRefusedAlways", Work::Pages, "-1",
                       "Cannot create file @/wwws/1.html\n", 1}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace vernisel::test
