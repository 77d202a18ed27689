// The import under real faults: a full disk, a disk without free inodes, writes and
// closes that fail part-way. Whatever happens, an image that exists is whole, a
// failed number has no file at all, and the import goes on.
#include "Faults.h"
#include "builder/ImageImport.h"
#include "builder/Paths.h"
#include "listing/FileListing.h"
#include "windows/Words.h"

#include <cstdio>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace vernisel::test {
namespace {

struct SourceFile {
    std::string name;
    std::size_t size;
};

std::set<std::string> Names(const std::vector<int>& numbers) {
    std::set<std::string> names;
    for (const int k : numbers)
        names.insert(std::to_string(k) + ".jpg");
    return names;
}

struct DiskFullCase {
    const char* name;
    const char* mountOptions; // the small disk
    std::vector<SourceFile> files;
    std::vector<int> copied; // numbers that fit
    const char* roomOptions; // the same disk with room made
};

void PrintTo(const DiskFullCase& c, std::ostream* os) {
    *os << c.name;
}

class ImportOnFullDisk : public FaultTest, public ::testing::WithParamInterface<DiskFullCase> {};

// A tmpfs of 64 KiB holds 16 pages of 4 KiB: after 1.jpg and 2.jpg (5 pages each)
// 3.jpg needs 8 of the 6 left and fails part-way, while 4.jpg (3 pages) and 5.jpg
// (1 page) still fit. With 5 inodes (the root, wwws, images and two files) the
// third file cannot even be created.
TEST_P(ImportOnFullDisk, EarlierImagesStayWholeTheFailedNumberHasNoFileAndRoomFillsTheGap) {
    const DiskFullCase& c = GetParam();
    const std::string src = Folder("src");
    const std::string dest = Folder("dest");
    for (const auto& f : c.files)
        WriteFile(src + "/" + f.name, Photo(f.name, f.size));
    VERNISEL_REQUIRE_FAULT(MountTmpfs(dest, c.mountOptions));

    const std::vector<std::string> list = ListSourceFiles(src).Strings();
    ASSERT_EQ(list.size(), c.files.size());
    EXPECT_NO_THROW(ImportImages(src, dest, list));

    const std::string images = dest + "/wwws/images";
    // Nothing but whole images: no partial file, no temporary left behind.
    EXPECT_EQ(Entries(images), Names(c.copied));
    for (const int k : c.copied) {
        const auto& f = c.files[static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(ReadFile(ImagePath(dest, k)), Photo(f.name, f.size)) << k << ".jpg";
    }

    std::vector<std::uint64_t> inodes;
    for (const int k : c.copied)
        inodes.push_back(InodeOf(ImagePath(dest, k)));

    // Room is made and the import is run again: the gaps fill, nothing else moves.
    VERNISEL_REQUIRE_FAULT(RemountTmpfs(dest, c.roomOptions));
    EXPECT_NO_THROW(ImportImages(src, dest, ListSourceFiles(src)));
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        EXPECT_EQ(ReadFile(ImagePath(dest, k)), Photo(c.files[i].name, c.files[i].size))
            << k << ".jpg";
    }
    for (std::size_t i = 0; i < c.copied.size(); ++i)
        EXPECT_EQ(InodeOf(ImagePath(dest, c.copied[i])), inodes[i]) << c.copied[i] << ".jpg";
    EXPECT_EQ(Entries(images).size(), c.files.size());
}

const std::vector<SourceFile> kFiveFiles = {
    {"a.jpg", 20000}, {"b.jpg", 20000}, {"c.jpg", 30000}, {"d.jpg", 10000}, {"e.jpg", 4000}};

INSTANTIATE_TEST_SUITE_P(
    Faults, ImportOnFullDisk,
    ::testing::Values(
        DiskFullCase{"NoSpaceForData", "size=64k", kFiveFiles, {1, 2, 4, 5}, "size=1m"},
        DiskFullCase{"NoInodeLeft", "nr_inodes=5", kFiveFiles, {1, 2}, "nr_inodes=64"}),
    [](const auto& test) { return std::string(test.param.name); });

class SecondImport : public FaultTest {};

TEST_F(SecondImport, NeverChangesAnExistingImageEvenWhenTheSourceChanged) {
    const std::string src = Folder("src");
    const std::string dest = Folder("dest");
    WriteFile(src + "/a.jpg", Photo("a", 5000));
    WriteFile(src + "/b.jpg", Photo("b", 5000));
    WriteFile(src + "/c.jpg", Photo("c", 5000));
    ImportImages(src, dest, ListSourceFiles(src));
    const auto before = Snapshot(dest);
    std::vector<std::uint64_t> inodes;
    for (int k = 1; k <= 3; ++k)
        inodes.push_back(InodeOf(ImagePath(dest, k)));

    // Longer, shorter, emptied, and a new file at the end.
    WriteFile(src + "/a.jpg", Photo("a2", 9000));
    WriteFile(src + "/b.jpg", Photo("b2", 10));
    WriteFile(src + "/c.jpg", "");
    WriteFile(src + "/d.jpg", Photo("d", 700));
    ImportImages(src, dest, ListSourceFiles(src));

    auto after = Snapshot(dest);
    EXPECT_EQ(after.at("wwws/images/4.jpg"), Photo("d", 700));
    after.erase("wwws/images/4.jpg");
    EXPECT_EQ(after, before);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(InodeOf(ImagePath(dest, k)), inodes[static_cast<std::size_t>(k - 1)]);
}

// The import in a child process with the shim preloaded, failing the copy of image 2.
struct ShimImportCase {
    const char* name;
    std::vector<std::string> env;
};

void PrintTo(const ShimImportCase& c, std::ostream* os) {
    *os << c.name;
}

class ImportWithFailingWrites : public FaultTest,
                                public ::testing::WithParamInterface<ShimImportCase> {};

TEST_P(ImportWithFailingWrites, FailedCopyLeavesNoFileAndTheImportGoesOn) {
    const std::string src = Folder("src");
    const std::string dest = Folder("dest");
    // Large enough that every copy path needs more than one call.
    const std::vector<SourceFile> files = {{"1.png", 70000}, {"2.png", 300000}, {"3.png", 70000}};
    std::vector<std::string> args = {"import", src, dest};
    for (const auto& f : files) {
        WriteFile(src + "/" + f.name, Photo(f.name, f.size));
        args.push_back(f.name);
    }
    std::vector<std::string> env = GetParam().env;
    // The copy is written into a file without a name until it is whole: the shim picks
    // it out by what is copied into it.
    env.push_back("FAULTSHIM_PATH_SUBSTR=/wwws/images/");
    env.push_back("FAULTSHIM_SOURCE_SUBSTR=/src/2.png");

    const DriverRun run = RunDriver(args, env, true);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "ok\n");
    EXPECT_EQ(Entries(dest + "/wwws/images"), Names({1, 3}));
    EXPECT_EQ(ReadFile(ImagePath(dest, 1)), Photo("1.png", 70000));
    EXPECT_EQ(ReadFile(ImagePath(dest, 3)), Photo("3.png", 70000));
}

// Each way the import copies (in the kernel by copy_file_range or sendfile, or by
// read and write), failing part-way with a full disk or an I/O error, and a sync
// that reports the error of a write the file system had accepted (as NFS does, and a
// failing disk): an image is published only once its sync succeeded.
INSTANTIATE_TEST_SUITE_P(
    Faults, ImportWithFailingWrites,
    ::testing::Values(
        ShimImportCase{"CopyFileRangeNoSpace", {"FAULTSHIM_AFTER_BYTES=1000"}},
        ShimImportCase{"CopyFileRangeIoError",
                       {"FAULTSHIM_AFTER_BYTES=100000", "FAULTSHIM_ERRNO=EIO"}},
        ShimImportCase{"SendfileNoSpace",
                       {"FAULTSHIM_NOSYS=copy_file_range", "FAULTSHIM_AFTER_BYTES=1000"}},
        ShimImportCase{"SendfileIoError",
                       {"FAULTSHIM_NOSYS=copy_file_range", "FAULTSHIM_AFTER_BYTES=200000",
                        "FAULTSHIM_ERRNO=EIO"}},
        ShimImportCase{"ReadWriteNoSpace",
                       {"FAULTSHIM_NOSYS=copy_file_range,sendfile", "FAULTSHIM_AFTER_BYTES=1000"}},
        ShimImportCase{"ReadWriteIoErrorAfterAFullBuffer",
                       {"FAULTSHIM_NOSYS=copy_file_range,sendfile", "FAULTSHIM_AFTER_BYTES=131072",
                        "FAULTSHIM_ERRNO=EIO"}},
        ShimImportCase{"NothingWritableAtAll", {"FAULTSHIM_AFTER_BYTES=0"}},
        ShimImportCase{"SyncReportsIoError", {"FAULTSHIM_SYNC_ERRNO=EIO"}},
        // Where the file system has no unnamed files, each copy is a locked hidden file
        // until it is published; a failed one is removed with its name.
        ShimImportCase{"HiddenTemporaryNoSpace",
                       {"FAULTSHIM_NO_TMPFILE=1", "FAULTSHIM_AFTER_BYTES=1000"}},
        ShimImportCase{"HiddenTemporarySyncReportsIoError",
                       {"FAULTSHIM_NO_TMPFILE=1", "FAULTSHIM_SYNC_ERRNO=EIO"}}),
    [](const auto& test) { return std::string(test.param.name); });

// Many small files through a driver allowed only a few descriptors (soft and hard
// limit): the batch of finished copies must fit beside the files opened ahead, so
// every file is copied and none fails for want of a descriptor. At the lowest limit
// even the files opened ahead run out of descriptors and are opened again in turn.
class LowDescriptorLimit : public FaultTest, public ::testing::WithParamInterface<int> {};

TEST_P(LowDescriptorLimit, EveryFileIsCopiedNoneFailsForWantOfADescriptor) {
    Watchdog watchdog(120);
    const std::string src = Folder("src");
    const std::string dest = Folder("dest");
    constexpr int kFiles = 300;
    std::vector<std::string> args = {
        "--open-files", std::to_string(GetParam()), "--counts", "--report", "import", src, dest};
    for (int k = 1; k <= kFiles; ++k) {
        const std::string name = "p" + std::to_string(1000 + k) + ".jpg";
        WriteFile(src + "/" + name, Photo(name, static_cast<std::size_t>(1000 + k)));
        args.push_back(name);
    }
    // The shim counts the opens that found no descriptor free: the batch is sized so that
    // the import never runs out (a program with windows needs a few for itself).
    const std::string count = At("out-of-descriptors");
    const DriverRun run = RunDriver(args, {"FAULTSHIM_EMFILE_LOG=" + count}, true);
    EXPECT_EQ(run.output, "copied " + std::to_string(kFiles) + " skipped 0\nok\n");
    EXPECT_EQ(ReadFile(count), "0\n") << "opens that found no descriptor free";
    for (int k = 1; k <= kFiles; ++k) {
        const std::string name = "p" + std::to_string(1000 + k) + ".jpg";
        const std::string image = ImagePath(dest, k);
        EXPECT_EQ(Exists(image)
                      ? Difference(ReadFile(image), Photo(name, static_cast<std::size_t>(1000 + k)))
                      : "absent",
                  "whole")
            << k << ".jpg";
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, LowDescriptorLimit, ::testing::Values(24, 64, 200),
                         [](const auto& test) { return "OpenFiles" + std::to_string(test.param); });

// A source that cannot be opened because no descriptor is left is named as such, not
// as a file that cannot be read or created; the import goes on.
TEST_F(FaultTest, NoDescriptorLeftIsNamedAsItsOwnReason) {
    const std::string src = Folder("src");
    const std::string dest = Folder("dest");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        WriteFile(src + "/" + name, Photo(name, 5000));
    const DriverRun run = RunDriver({"--report", "import", src, dest, "a.jpg", "b.jpg", "c.jpg"},
                                    {"FAULTSHIM_EMFILE_SUBSTR=b.jpg"}, true);
    EXPECT_EQ(run.output, "failed 2 TooManyOpenFiles\nok\n");
    EXPECT_EQ(ReadFile(ImagePath(dest, 1)), Photo("a.jpg", 5000));
    EXPECT_FALSE(Exists(ImagePath(dest, 2)));
    EXPECT_EQ(ReadFile(ImagePath(dest, 3)), Photo("c.jpg", 5000));
    EXPECT_EQ(DescribeFailure(CopyFailure::TooManyOpenFiles), "слишком много открытых файлов");
}

// Two imports of the same files into one collection at once, on a file system without
// unnamed files: every copy is a hidden temporary until it is published. Both list an
// empty collection and copy every file (each source is read slowly, so that the two
// overlap); each number is published by exactly one of them, the other skips it, and
// no image is ever replaced.
TEST_F(FaultTest, TwoImportsAtOnceWithoutUnnamedFilesPublishEachNumberOnce) {
    Watchdog watchdog(120);
    const std::string src = Folder("src");
    const std::string dest = Folder("dest");
    constexpr int kFiles = 120;
    std::vector<std::string> args = {"--counts", "import", src, dest};
    for (int k = 1; k <= kFiles; ++k) {
        const std::string name = "p" + std::to_string(1000 + k) + ".jpg";
        WriteFile(src + "/" + name, Photo(name, static_cast<std::size_t>(3000 + k)));
        args.push_back(name);
    }
    const std::vector<std::string> env = {"FAULTSHIM_NO_TMPFILE=1",
                                          "FAULTSHIM_SLOW_READ_SUBSTR=" + src + "/p",
                                          "FAULTSHIM_SLOW_CHUNK=65536", "FAULTSHIM_SLOW_USEC=5000"};
    DriverProcess first(args, env, true);
    DriverProcess second(args, env, true);
    ASSERT_EQ(first.StartError(), "");
    ASSERT_EQ(second.StartError(), "");
    const std::string outputs[] = {first.ReadRest(), second.ReadRest()};
    EXPECT_EQ(first.Wait(), 0) << outputs[0];
    EXPECT_EQ(second.Wait(), 0) << outputs[1];
    unsigned long long copied[2] = {};
    unsigned long long skipped[2] = {};
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(
            std::sscanf(outputs[i].c_str(), "copied %llu skipped %llu", &copied[i], &skipped[i]), 2)
            << outputs[i];
    EXPECT_EQ(copied[0] + copied[1], static_cast<unsigned long long>(kFiles))
        << "a number was published twice, the second over the first";
    EXPECT_EQ(skipped[0] + skipped[1], static_cast<unsigned long long>(kFiles));
    std::set<std::string> names;
    for (int k = 1; k <= kFiles; ++k) {
        const std::string name = "p" + std::to_string(1000 + k) + ".jpg";
        names.insert(std::to_string(k) + ".jpg");
        const std::string image = ImagePath(dest, k);
        EXPECT_EQ(Exists(image)
                      ? Difference(ReadFile(image), Photo(name, static_cast<std::size_t>(3000 + k)))
                      : "absent",
                  "whole")
            << k << ".jpg";
    }
    EXPECT_EQ(Entries(ImagesFolderPath(dest)), names) << "a temporary was left";
}

} // namespace
} // namespace vernisel::test
