// Kills and power cuts at random moments of the import, the image pages and the start
// page. Whatever moment the process dies at, and whatever the disk has not yet been
// given when the power goes, a file under its final name is whole: an image holds its
// source's bytes, a page or start page is the earlier one or the new one. The next
// run completes the work and leaves no temporary file behind.
#include "Faults.h"
#include "builder/Paths.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vernisel::test {
namespace {

// --- What is cut off ---------------------------------------------------------------

constexpr int kImages = 16;
constexpr std::int32_t kPages = 400;
// 20,000 thumbnail lines, about 1.7 MB: the start page takes several writes.
const std::string kCount = "2000000";
const std::string kEarlierCount = "250";

std::string SourceName(int k) {
    return "photo" + std::to_string(k) + ".jpg";
}

// From 2 KB to about 1 MB, in no order, so that a kill finds copies of every length
// under way. Made once: every check compares against them.
const std::string& SourceBytes(int k) {
    static const std::vector<std::string> bytes = [] {
        std::vector<std::string> all;
        for (int i = 1; i <= kImages; ++i)
            all.push_back(
                Photo(SourceName(i), static_cast<std::size_t>(2000 + (i * 7919 % 17) * 61000)));
        return all;
    }();
    return bytes.at(static_cast<std::size_t>(k - 1));
}

// The start page the work writes, and the earlier one it replaces.
const std::string& NewStartPage() {
    static const std::string bytes = StartPageBytes(kCount, true);
    return bytes;
}

const std::string& EarlierStartPage() {
    static const std::string bytes = StartPageBytes(kEarlierCount, true);
    return bytes;
}

void WriteSources(const std::string& src) {
    for (int k = 1; k <= kImages; ++k)
        WriteFile(src + "/" + SourceName(k), SourceBytes(k));
}

// A page the work replaces: other bytes and another length than the new page.
std::string EarlierPage(std::int32_t k) {
    return "<html><body>earlier page " + std::to_string(k) +
           std::string(static_cast<std::size_t>(300 + k % 200), '.') + "</body></html>\r\n";
}

// Empties dest (what a killed run left in it included).
void Clear(const std::string& dest) {
    std::filesystem::remove_all(dest);
    std::filesystem::create_directories(dest);
}

std::string Pagename(std::int32_t k) {
    return std::to_string(k) + ".html";
}

// What is wrong with the files of a folder, one line for each file.
using Findings = std::vector<std::string>;

// The findings as a failure message: the first few, and how many more there are.
std::string Listed(const Findings& findings) {
    std::string text;
    for (std::size_t i = 0; i < findings.size() && i < 8; ++i)
        text += "\n  " + findings[i];
    if (findings.size() > 8)
        text += "\n  and " + std::to_string(findings.size() - 8) + " more";
    return text;
}

// A file of dest that must be whole: its name and what it holds, or "absent".
void CheckWhole(Findings& findings, const std::string& name, const std::string& path,
                const std::string& want) {
    const std::string got = Exists(path) ? Difference(ReadFile(path), want) : "absent";
    if (got != "whole")
        findings.push_back(name + ": " + got);
}

void CheckEntries(Findings& findings, const std::string& folder,
                  const std::set<std::string>& names) {
    if (!Exists(folder)) {
        findings.push_back(folder + ": absent");
        return;
    }
    for (const std::string& entry : Entries(folder)) {
        if (names.count(entry) == 0)
            findings.push_back(entry + ": left over");
    }
}

// One piece of work, with what may stand in dest when it is cut off and what must
// stand there when it has run to its end.
struct Work {
    const char* name;
    // The driver's command line.
    std::vector<std::string> (*command)(const std::string& src, const std::string& dest);
    // How many items the driver reports with --progress.
    std::uint64_t items;
    // Puts dest in its state before the work: empty, or with earlier files to replace.
    void (*prepare)(const std::string& dest);
    // Everything under a final name in dest must be whole (earlier or new).
    Findings (*checkCutOff)(const std::string& dest);
    // dest must hold all of the work and nothing else.
    Findings (*checkDone)(const std::string& dest);
    // Given to the shim, preloaded when there is any.
    std::vector<std::string> shimEnv = {};
};

void PrintTo(const Work& w, std::ostream* os) {
    *os << w.name;
}

// The import of the sixteen sources into an empty collection.
std::vector<std::string> ImportCommand(const std::string& src, const std::string& dest) {
    std::vector<std::string> args = {"import", src, dest};
    for (int k = 1; k <= kImages; ++k)
        args.push_back(SourceName(k));
    return args;
}

Findings CheckImagesCutOff(const std::string& dest) {
    Findings findings;
    for (int k = 1; k <= kImages; ++k) {
        if (Exists(ImagePath(dest, k)))
            CheckWhole(findings, std::to_string(k) + ".jpg", ImagePath(dest, k), SourceBytes(k));
    }
    return findings;
}

Findings CheckImagesDone(const std::string& dest) {
    Findings findings;
    std::set<std::string> names;
    for (int k = 1; k <= kImages; ++k) {
        names.insert(std::to_string(k) + ".jpg");
        CheckWhole(findings, std::to_string(k) + ".jpg", ImagePath(dest, k), SourceBytes(k));
    }
    CheckEntries(findings, ImagesFolderPath(dest), names);
    CheckEntries(findings, CollectionFolderPath(dest), {"images"});
    CheckEntries(findings, dest, {"wwws"});
    return findings;
}

// The pages of a collection of 400 images, over earlier pages 1 to 200.
std::vector<std::string> PagesCommand(const std::string&, const std::string& dest) {
    return {"pages", dest, std::to_string(kPages)};
}

void PreparePages(const std::string& dest) {
    Clear(dest);
    std::filesystem::create_directories(CollectionFolderPath(dest));
    for (std::int32_t k = 1; k <= kPages / 2; ++k)
        WriteFile(ImagePagePath(dest, k), EarlierPage(k));
}

Findings CheckPagesCutOff(const std::string& dest) {
    Findings findings;
    for (std::int32_t k = 1; k <= kPages; ++k) {
        const std::string path = ImagePagePath(dest, k);
        const bool hadOne = k <= kPages / 2;
        if (!Exists(path) && !hadOne)
            continue;
        if (!(hadOne && Exists(path) && ReadFile(path) == EarlierPage(k)))
            CheckWhole(findings, Pagename(k), path, PageBytes(k, kPages));
    }
    return findings;
}

Findings CheckPagesDone(const std::string& dest) {
    Findings findings;
    std::set<std::string> names;
    for (std::int32_t k = 1; k <= kPages; ++k) {
        names.insert(Pagename(k));
        CheckWhole(findings, Pagename(k), ImagePagePath(dest, k), PageBytes(k, kPages));
    }
    CheckEntries(findings, CollectionFolderPath(dest), names);
    return findings;
}

std::vector<std::string> StartPageCommand(const std::string&, const std::string& dest) {
    return {"startpage", dest, kCount, "pictures"};
}

void PrepareEarlierStartPage(const std::string& dest) {
    Clear(dest);
    WriteFile(StartPagePath(dest), EarlierStartPage());
}

Findings CheckStartPageCutOff(const std::string& dest, bool hadOne) {
    Findings findings;
    const std::string path = StartPagePath(dest);
    if (!Exists(path) && !hadOne)
        return findings;
    if (!(hadOne && Exists(path) && ReadFile(path) == EarlierStartPage()))
        CheckWhole(findings, "index.html", path, NewStartPage());
    return findings;
}

Findings CheckStartPageDone(const std::string& dest) {
    Findings findings;
    CheckWhole(findings, "index.html", StartPagePath(dest), NewStartPage());
    CheckEntries(findings, dest, {"index.html"});
    return findings;
}

const std::vector<Work> kWorks = {
    {"Import", ImportCommand, kImages, Clear, CheckImagesCutOff, CheckImagesDone},
    // As on a file system without unnamed files: each copy is made under a temporary
    // name, which a kill leaves behind.
    {"ImportThroughNamedTemporaries",
     ImportCommand,
     kImages,
     Clear,
     CheckImagesCutOff,
     CheckImagesDone,
     {"FAULTSHIM_NO_TMPFILE=1"}},
    {"Pages", PagesCommand, kPages, PreparePages, CheckPagesCutOff, CheckPagesDone},
    {"StartPageOverAnEarlierOne", StartPageCommand, 20002, PrepareEarlierStartPage,
     [](const std::string& dest) { return CheckStartPageCutOff(dest, true); }, CheckStartPageDone},
    {"NewStartPage", StartPageCommand, 20002, Clear,
     [](const std::string& dest) { return CheckStartPageCutOff(dest, false); }, CheckStartPageDone},
};

std::string WorkName(const ::testing::TestParamInfo<Work>& info) {
    return info.param.name;
}

// The moments of the kills are random; VERNISEL_CRASH_SEED repeats a run's.
unsigned Seed() {
    const char* given = std::getenv("VERNISEL_CRASH_SEED");
    return given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10))
                            : std::random_device{}();
}

// --- The disk ---------------------------------------------------------------------

// A real ext4 file system (mkfs.ext4's defaults) in a disk image on a tmpfs, mounted
// through a loop device with a journal commit interval of ten minutes, so that no
// timer commit comes to the rescue while a test runs. The power cut is a copy of the
// disk image taken while nothing syncs: what ext4 has not yet written to the device,
// names and data alike, is lost, unless the program synced it itself. (A sync of any
// other file would commit ext4's whole journal, the names of the program's files
// included: that is why nothing else syncs first.) The copy is then mounted, which
// replays ext4's journal as a reboot does.
class OnAnExt4Disk : public FaultTest, public ::testing::WithParamInterface<Work> {
protected:
    // The disk mounted at "disk"; dest is a folder on it. Of another type where asked
    // ("btrfs", whose commit interval is set the same way).
    SkipReason MountDisk(const std::string& type = "ext4") {
        type_ = type;
        backing_ = Folder("backing");
        if (SkipReason reason = MountTmpfs(backing_, "size=1g"); !reason.empty())
            return reason;
        if (SkipReason reason =
                MakeDiskImage(backing_ + "/disk.img", std::uint64_t{128} << 20, type);
            !reason.empty())
            return reason;
        return MountDiskImage(backing_ + "/disk.img", Folder("disk"), type, "commit=600");
    }

    // The power goes: the disk as it stands is copied and the copy mounted at "after";
    // returns its path.
    std::string CutPower() {
        const int copied =
            RunProgram({"cp", "--sparse=always", backing_ + "/disk.img", backing_ + "/cut.img"});
        if (copied != 0)
            ADD_FAILURE() << "copying the disk image failed";
        const std::string after = Folder("after");
        // A copy of a btrfs disk has the same identity: the kernel mounts it beside the
        // first one under an identity of its own for the while.
        const SkipReason mounted = MountDiskImage(backing_ + "/cut.img", after, type_, "");
        if (!mounted.empty())
            ADD_FAILURE() << "the disk after the power cut does not mount: " << mounted;
        return after;
    }

private:
    std::string backing_;
    std::string type_ = "ext4";
};

// The work's starting point on a disk of its own: the sources written in "src", the
// disk mounted (through a FUSE view where the fixture asks for one), dest put in its
// state before the work, and the whole disk synced, so that a power cut loses only
// what the work itself wrote. Skipped when the system allows no such disk.
class WorkOnADisk : public OnAnExt4Disk {
protected:
    void SetUp() override {
        src_ = Folder("src");
        WriteSources(src_);
        const SkipReason noDisk = MountDisk(DiskType());
        if (!noDisk.empty() && !DiskRequired()) {
            std::printf("no disk of its own (%s): the work runs in the test's folder\n",
                        noDisk.c_str());
            dest_ = Folder("dest");
            GetParam().prepare(dest_);
            return;
        }
        VERNISEL_REQUIRE_FAULT(noDisk);
        std::string root = At("disk");
        if (ThroughAFuseView()) {
            const std::string view = Folder("view");
            VERNISEL_REQUIRE_FAULT(MountFuseView(root, view));
            root = view;
        }
        dest_ = root + "/dest";
        GetParam().prepare(dest_);
        SyncFileSystem(At("disk"));
    }

    // A test that needs no power cut runs in the test's folder when no disk can be had.
    virtual bool DiskRequired() const { return true; }
    virtual std::string DiskType() const { return "ext4"; }
    virtual bool ThroughAFuseView() const { return false; }

    const Work& work() const { return GetParam(); }
    const std::string& src() const { return src_; }
    const std::string& dest() const { return dest_; }

    // The work ended as by a kill at the shim's exit point (FAULTSHIM_EXIT_AT), which it
    // must reach; by then everything must have its name.
    void KilledAt(const std::string& point, const std::string& what) {
        const Work& w = work();
        std::vector<std::string> killedEnv = w.shimEnv;
        killedEnv.push_back("FAULTSHIM_EXIT_AT=" + point);
        ASSERT_EQ(RunDriver(w.command(src_, dest_), killedEnv, true).exitCode, 137)
            << "the first run did not come to " << what;
        const Findings named = w.checkDone(dest_);
        ASSERT_TRUE(named.empty())
            << "the killed run did not name all of its work:" << Listed(named);
    }

    // The work run to its end, then the power goes: all of it must be on the disk.
    void RunsToItsEndThenThePowerGoes() {
        const Work& w = work();
        ASSERT_EQ(RunDriver(w.command(src_, dest_), w.shimEnv, !w.shimEnv.empty()).output, "ok\n");
        const std::string after = CutPower() + "/dest";
        ASSERT_FALSE(HasFailure());
        const Findings done = w.checkDone(after);
        EXPECT_TRUE(done.empty()) << "after the power cut:" << Listed(done);
    }

private:
    std::string src_;
    std::string dest_;
};

class PowerCut : public WorkOnADisk {};

// --- Kills -------------------------------------------------------------------------

// The work in a child process, ended by SIGKILL or SIGTERM at a random moment from its
// start to a little past the time a whole run takes, again and again; after each
// kill dest is checked, then a run to the end must complete the work. On the ext4
// disk where the system allows one (a file system users have, and one kept apart from
// other work on the machine), in the test's folder otherwise.
class KilledWork : public WorkOnADisk {
protected:
    bool DiskRequired() const override { return false; }
};

constexpr int kKills = 30;

using Microseconds = std::chrono::microseconds;

TEST_P(KilledWork, WhatStandsUnderAFinalNameIsWholeAndTheNextRunCompletesTheWork) {
    const Work& w = work();
    const std::string& src = this->src();
    const std::string& dest = this->dest();
    const unsigned seed = Seed();
    SCOPED_TRACE("VERNISEL_CRASH_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);

    // A whole run first, for how long one takes here. The kills are spread over the
    // shortest whole run seen so far (a run that ended before its kill took no longer
    // than the kill's delay), so that a first run slowed by a busy machine does not send
    // every kill after the end of the runs that follow.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunDriver(w.command(src, dest), w.shimEnv, !w.shimEnv.empty()).output, "ok\n");
    Microseconds shortestRun =
        std::chrono::duration_cast<Microseconds>(std::chrono::steady_clock::now() - start);
    const Findings first = w.checkDone(dest);
    ASSERT_TRUE(first.empty()) << "after a whole run:" << Listed(first);

    // Every kill is checked. The rounds go on past kKills, with moments drawn from ever
    // earlier in the run, until one kill has cut a run off: the test is about the work
    // stopped midway, whatever the machine's speed.
    int cutOff = 0;
    for (int round = 0; (round < kKills || cutOff == 0) && round < 3 * kKills && !HasFailure();
         ++round) {
        const int signal = round % 2 == 0 ? SIGKILL : SIGTERM;
        const long span = round < kKills ? shortestRun.count() * 6 / 5
                                         : shortestRun.count() >> std::min(round - kKills + 1, 20);
        const Microseconds delay(std::uniform_int_distribution<long>(0, span)(random));
        SCOPED_TRACE("round " + std::to_string(round) + ": " + strsignal(signal) + " after " +
                     std::to_string(delay.count()) + " us");
        w.prepare(dest);
        DriverProcess driver(w.command(src, dest), w.shimEnv, !w.shimEnv.empty());
        ASSERT_EQ(driver.StartError(), "");
        std::this_thread::sleep_for(delay);
        driver.Signal(signal);
        if (driver.Wait() == -signal)
            ++cutOff;
        else
            shortestRun = std::min(shortestRun, delay);
        const Findings cut = w.checkCutOff(dest);
        EXPECT_TRUE(cut.empty()) << "after the kill:" << Listed(cut);

        EXPECT_EQ(RunDriver(w.command(src, dest), w.shimEnv, !w.shimEnv.empty()).output, "ok\n");
        const Findings done = w.checkDone(dest);
        EXPECT_TRUE(done.empty()) << "after the next run:" << Listed(done);
    }
    EXPECT_GT(cutOff, 0) << "every kill came after the run had ended: nothing was cut off";
    std::printf("%d kills cut a run off\n", cutOff);
}

INSTANTIATE_TEST_SUITE_P(Crash, KilledWork, ::testing::ValuesIn(kWorks), WorkName);

// --- Power cuts --------------------------------------------------------------------

TEST_P(PowerCut, AfterAKillWhatStandsUnderAFinalNameIsWholeAndARunCompletesTheWork) {
    const Work& w = work();
    const std::string& src = this->src();
    const unsigned seed = Seed();
    SCOPED_TRACE("VERNISEL_CRASH_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);

    // Killed in the middle of its items, then the power goes.
    const std::string killAt =
        "item " + std::to_string(std::uniform_int_distribution<std::uint64_t>(
                      w.items / 4, w.items * 3 / 4)(random));
    {
        std::vector<std::string> args = w.command(src, dest());
        args.insert(args.begin(), "--progress");
        DriverProcess driver(args, w.shimEnv, !w.shimEnv.empty());
        ASSERT_EQ(driver.StartError(), "");
        std::string line;
        while (driver.ReadLine(line) && line != killAt) {
        }
        ASSERT_EQ(line, killAt) << "the work ended before it was killed";
        driver.Signal(SIGKILL);
        ASSERT_EQ(driver.Wait(), -SIGKILL);
    }
    const std::string after = CutPower() + "/dest";
    ASSERT_FALSE(HasFailure());
    const Findings cut = w.checkCutOff(after);
    EXPECT_TRUE(cut.empty()) << "after the power cut:" << Listed(cut);

    EXPECT_EQ(RunDriver(w.command(src, after), w.shimEnv, !w.shimEnv.empty()).output, "ok\n");
    const Findings done = w.checkDone(after);
    EXPECT_TRUE(done.empty()) << "after a run on the disk that lost power:" << Listed(done);
}

TEST_P(PowerCut, AfterANormalEndTheWholeWorkIsOnTheDisk) {
    RunsToItsEndThenThePowerGoes();
}

INSTANTIATE_TEST_SUITE_P(Crash, PowerCut, ::testing::ValuesIn(kWorks), WorkName);

// The work ended as by a kill right before its first sync of a folder: its files are
// whole on the disk and have their names, but the names are not yet on the disk. The
// next run finds every file right and writes nothing; when it ends, the names must be
// on the disk all the same.
class KilledBeforeItsFolderSync : public WorkOnADisk {};

TEST_P(KilledBeforeItsFolderSync, TheNextRunThatFindsEverythingRightMakesItDurable) {
    KilledAt("foldersync", "a folder's sync");
    if (HasFatalFailure())
        return;
    RunsToItsEndThenThePowerGoes();
}

INSTANTIATE_TEST_SUITE_P(Crash, KilledBeforeItsFolderSync, ::testing::ValuesIn(kWorks), WorkName);

// The work ended as by a kill right before its first sync, and then the journal's
// timer commits what was done (another program's sync does the same): nothing may
// have its name yet whose data is not on the disk.
class KilledAtItsFirstSync : public WorkOnADisk {};

TEST_P(KilledAtItsFirstSync, ThenAJournalCommitLeavesNoNameWithoutItsData) {
    const Work& w = work();
    std::vector<std::string> killedEnv = w.shimEnv;
    killedEnv.push_back("FAULTSHIM_EXIT_AT=sync");
    ASSERT_EQ(RunDriver(w.command(src(), dest()), killedEnv, true).exitCode, 137)
        << "the run did not come to a sync";
    const std::string other = At("disk/other-program");
    WriteFile(other, "synced");
    const int fd = ::open(other.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_TRUE(fd >= 0 && ::fsync(fd) == 0) << "the other program's sync failed";
    ::close(fd);
    const std::string after = CutPower() + "/dest";
    ASSERT_FALSE(HasFailure());
    const Findings cut = w.checkCutOff(after);
    EXPECT_TRUE(cut.empty()) << "after the power cut:" << Listed(cut);
}

INSTANTIATE_TEST_SUITE_P(Crash, KilledAtItsFirstSync, ::testing::ValuesIn(kWorks), WorkName);

// The destination seen through FUSE (bindfs over the ext4 disk), as a disk shared
// with Windows is through ntfs-3g: a sync of the whole file system does not reach the
// FUSE daemon, nor need a folder's sync. When the work has ended, all of it must be on
// the disk beneath.
class ThroughFuse : public WorkOnADisk {
protected:
    bool ThroughAFuseView() const override { return true; }
};

// The same over btrfs, where a sync of one file commits that file and its names alone,
// not the names of the others, so that each name must be made durable through its file.
class ThroughFuseOnBtrfs : public ThroughFuse {
protected:
    std::string DiskType() const override { return "btrfs"; }
};

TEST_P(ThroughFuse, AfterANormalEndTheWholeWorkIsOnTheDiskBeneath) {
    RunsToItsEndThenThePowerGoes();
}

TEST_P(ThroughFuseOnBtrfs, AfterANormalEndTheWholeWorkIsOnTheDiskBeneath) {
    RunsToItsEndThenThePowerGoes();
}

// A run through FUSE killed right before it makes its first name durable (the first
// fsync: through FUSE each name is made durable through its file), then the same
// run again, which finds everything right and writes nothing: when it ends, the names
// must be on the disk beneath all the same, since bindfs ignores a folder's sync.
TEST_P(ThroughFuse, KilledBeforeItsNameSyncTheNextRunThatFindsEverythingRightMakesItDurable) {
    KilledAt("fsync", "a name's sync");
    if (HasFatalFailure())
        return;
    RunsToItsEndThenThePowerGoes();
}

TEST_P(ThroughFuseOnBtrfs,
       KilledBeforeItsNameSyncTheNextRunThatFindsEverythingRightMakesItDurable) {
    KilledAt("fsync", "a name's sync");
    if (HasFatalFailure())
        return;
    RunsToItsEndThenThePowerGoes();
}

INSTANTIATE_TEST_SUITE_P(Crash, ThroughFuse, ::testing::ValuesIn(kWorks), WorkName);
INSTANTIATE_TEST_SUITE_P(Crash, ThroughFuseOnBtrfs, ::testing::ValuesIn(kWorks), WorkName);

// Two hundred small images through FUSE over btrfs: with a handful of files btrfs
// commits its whole transaction at a file's sync, with more it logs the file synced and
// its names alone, so that only a sync of each name keeps them all after the power cut.
class ManyImagesThroughFuseOnBtrfs : public OnAnExt4Disk {};

TEST_F(ManyImagesThroughFuseOnBtrfs, AfterANormalEndEveryImageIsOnTheDiskBeneath) {
    constexpr int kMany = 200;
    const std::string src = Folder("src");
    std::vector<std::string> args = {"import", src, ""};
    for (int k = 1; k <= kMany; ++k) {
        const std::string name = "small" + std::to_string(k) + ".jpg";
        WriteFile(src + "/" + name, Photo(name, 3000));
        args.push_back(name);
    }
    VERNISEL_REQUIRE_FAULT(MountDisk("btrfs"));
    const std::string view = Folder("view");
    VERNISEL_REQUIRE_FAULT(MountFuseView(At("disk"), view));
    args[2] = view + "/dest";
    MakeFolder(args[2]);
    SyncFileSystem(At("disk"));

    ASSERT_EQ(RunDriver(args, {}, false).output, "ok\n");
    const std::string after = CutPower() + "/dest";
    ASSERT_FALSE(HasFailure());
    Findings findings;
    std::set<std::string> names;
    for (int k = 1; k <= kMany; ++k) {
        const std::string name = "small" + std::to_string(k) + ".jpg";
        names.insert(std::to_string(k) + ".jpg");
        CheckWhole(findings, std::to_string(k) + ".jpg", ImagePath(after, k), Photo(name, 3000));
    }
    CheckEntries(findings, ImagesFolderPath(after), names);
    EXPECT_TRUE(findings.empty()) << "after the power cut:" << Listed(findings);
}

// An import slowed down by the shim (every source read 64 KiB at a time, 20 ms apart:
// two seconds and more), killed when its fourteenth file begins, then the power cut.
// Images the import gave their numbers before the kill must have been on the disk
// before that: after the cut each is whole.
class SlowImport : public OnAnExt4Disk {};

TEST_F(SlowImport, PowerCutAfterAKillLeavesEveryNumberedImageWhole) {
    const std::string src = Folder("src");
    WriteSources(src);
    VERNISEL_REQUIRE_FAULT(MountDisk());
    const std::string dest = Folder("disk/dest");
    SyncFileSystem(dest);
    {
        std::vector<std::string> args = ImportCommand(src, dest);
        args.insert(args.begin(), "--progress");
        DriverProcess driver(args,
                             {"FAULTSHIM_SLOW_READ_SUBSTR=" + src + "/photo",
                              "FAULTSHIM_SLOW_CHUNK=65536", "FAULTSHIM_SLOW_USEC=20000"},
                             true);
        ASSERT_EQ(driver.StartError(), "");
        std::string line;
        while (driver.ReadLine(line) && line != "item 13") {
        }
        ASSERT_EQ(line, "item 13") << "the import ended before it was killed";
        driver.Signal(SIGKILL);
        ASSERT_EQ(driver.Wait(), -SIGKILL);
    }
    const std::string after = CutPower() + "/dest";
    ASSERT_FALSE(HasFailure());
    int numbered = 0;
    for (int k = 1; k <= kImages; ++k)
        numbered += Exists(ImagePath(after, k)) ? 1 : 0;
    std::printf("%d of the 13 images copied before the kill had their numbers\n", numbered);
    const Findings cut = CheckImagesCutOff(after);
    EXPECT_TRUE(cut.empty()) << "after the power cut:" << Listed(cut);

    EXPECT_EQ(RunDriver(ImportCommand(src, after), {}, false).output, "ok\n");
    const Findings done = CheckImagesDone(after);
    EXPECT_TRUE(done.empty()) << "after a run on the disk that lost power:" << Listed(done);
}

} // namespace
} // namespace vernisel::test
