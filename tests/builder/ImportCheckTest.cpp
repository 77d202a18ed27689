// The checks before an import: an album is extended only while it is still the album of
// its folder, and folders chosen by mistake stop the import before it makes anything.
#include "builder/ImportCheck.h"

#include "ImportFixture.h"
#include "builder/AlbumSequence.h"
#include "support/TestSupport.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#ifndef _WIN32
#include "statfs_as.h"

#include <linux/magic.h>
#endif

namespace vernisel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ReadFile;

// Every entry under folder with its bytes (a folder or a link with none), for a test
// that nothing was made or changed.
std::map<std::string, std::string> Tree(const std::string& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(test::FsPath(folder))) {
        const bool file = !entry.is_symlink() && entry.is_regular_file();
        tree[entry.path().generic_string()] = file ? ReadFile(entry.path().string()) : "";
    }
    return tree;
}

// The separator of the builder's paths.
#ifdef _WIN32
constexpr const char* kSep = "\\";
#else
constexpr const char* kSep = "/";
#endif

// Stops the import once its first file is done, as the Cancel button would.
class StopAfterFirst : public WorkObserver {
public:
    void EndItem(std::uint64_t) override { stop_ = true; }
    bool StopRequested() override { return stop_; }

private:
    bool stop_ = false;
};

class ImportCheckTest : public test::ImportFixture {
public:
    using ImportFixture::Image;

protected:
    void TearDown() override {
#ifndef _WIN32
        statfs_pretend("", 0);
#endif
        ImportFixture::TearDown();
    }

public:
    // Each file different in size too, so that a shifted image cannot pass for another
    // one even where two files were written within one tick of the clock.
    void PutPhoto(const std::string& name) const {
        Put(name, name + std::string(static_cast<std::size_t>(name[0] - 'a' + 1) * 7, '#'));
    }
    std::string Source(const std::string& name) const {
        return Src() + "/" + name;
    }
    static void SetTime(const std::string& path, fs::file_time_type time) {
        fs::last_write_time(test::FsPath(path), time);
    }
    static fs::file_time_type TimeOf(const std::string& path) {
        return fs::last_write_time(test::FsPath(path));
    }
};

struct AlbumCase {
    const char* name;
    std::vector<std::string> before; // the source folder the album was made from, in order
    bool cancelled = false;          // that import was stopped after its first file
    // What happened to the folders since; the test is at hand for its paths.
    std::function<void(ImportCheckTest&)> change = {};
    std::vector<std::string> after; // the source list now
    std::uint64_t numbers = 0;      // numbers that no longer match; 0: the import goes on
    std::uint64_t first = 0;
    const char* listed = "";
    bool fat = false; // the album on a FAT disk (as the builder finds it)
    // The album on a disk that keeps times exactly, as the test's folder is on Linux;
    // under Wine its disk may report any file system.
    bool exact = false;
};

class AlbumMatchesItsFolder : public ImportCheckTest,
                              public ::testing::WithParamInterface<AlbumCase> {};

void PrintTo(const AlbumCase& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(AlbumMatchesItsFolder, IsExtendedOnlyWhileItMatches) {
    const AlbumCase& c = GetParam();
#ifdef _WIN32
    if (c.fat || c.exact)
        GTEST_SKIP() << "no disk of a known file system to pretend on Windows";
#else
    if (c.fat)
        statfs_pretend(Dst().c_str(), MSDOS_SUPER_MAGIC);
#endif
    for (const std::string& name : c.before)
        PutPhoto(name);
    StopAfterFirst stop;
    ImportImages(Src(), Dst(), c.before, c.cancelled ? &stop : nullptr);
    if (c.change)
        c.change(*this);
    const auto albumBefore = Tree(Dst());

    WorkProgress progress;
    AlbumSequence sequence({Src(), Dst(), c.after, "1", false}, progress);
    const ImportCheck check = sequence.CheckImport();
    const AlbumOutcome outcome = sequence.Run({.pages = false});

    if (c.numbers == 0) {
        EXPECT_TRUE(check.ok()) << check.mismatch.numbers << " numbers, the first "
                                << check.mismatch.first;
        ASSERT_EQ(outcome.end, AlbumOutcome::End::Done);
        EXPECT_TRUE(outcome.import->failed.empty());
        for (std::size_t k = 1; k <= c.after.size(); ++k)
            EXPECT_EQ(ReadFile(Image(static_cast<int>(k))), ReadFile(Source(c.after[k - 1]))) << k;
        return;
    }
    EXPECT_EQ(check.refusal, ImportRefusal::AlbumMismatch);
    EXPECT_EQ(check.folder, Dst());
    EXPECT_EQ(check.mismatch.numbers, c.numbers);
    EXPECT_EQ(check.mismatch.first, c.first);
    EXPECT_EQ(check.mismatch.image,
              Dst() + kSep + "wwws" + kSep + "images" + kSep + std::to_string(c.first) + ".jpg");
    EXPECT_EQ(check.mismatch.listed, c.listed);
    EXPECT_EQ(outcome.end, AlbumOutcome::End::Refused);
    EXPECT_FALSE(outcome.import.has_value());
    EXPECT_EQ(Tree(Dst()), albumBefore) << "nothing is copied";
}

const std::vector<std::string> kAce = {"a.jpg", "c.jpg", "e.jpg"};

INSTANTIATE_TEST_SUITE_P(
    BeforeAndAfter, AlbumMatchesItsFolder,
    ::testing::Values(
        AlbumCase{.name = "AddedInTheMiddle",
                  .before = kAce,
                  .change = [](ImportCheckTest& album) { album.PutPhoto("b.jpg"); },
                  .after = {"a.jpg", "b.jpg", "c.jpg", "e.jpg"},
                  .numbers = 2,
                  .first = 2,
                  .listed = "b.jpg"},
        AlbumCase{.name = "AddedAtTheEnd",
                  .before = kAce,
                  .change = [](ImportCheckTest& album) { album.PutPhoto("f.jpg"); },
                  .after = {"a.jpg", "c.jpg", "e.jpg", "f.jpg"}},
        AlbumCase{.name = "DeletedInTheMiddle",
                  .before = kAce,
                  .change = [](ImportCheckTest& album) { fs::remove(album.Source("c.jpg")); },
                  .after = {"a.jpg", "e.jpg"},
                  .numbers = 2,
                  .first = 2,
                  .listed = "e.jpg"},
        AlbumCase{.name = "DeletedAtTheEnd",
                  .before = kAce,
                  .change = [](ImportCheckTest& album) { fs::remove(album.Source("e.jpg")); },
                  .after = {"a.jpg", "c.jpg"},
                  .numbers = 1,
                  .first = 3},
        AlbumCase{.name = "Renamed",
                  .before = kAce,
                  .change =
                      [](ImportCheckTest& album) {
                          fs::rename(album.Source("c.jpg"), album.Source("g.jpg"));
                      },
                  .after = {"a.jpg", "e.jpg", "g.jpg"},
                  .numbers = 2,
                  .first = 2,
                  .listed = "e.jpg"},
        AlbumCase{.name = "ResumedAfterACancel", .before = kAce, .cancelled = true, .after = kAce},
        // A copy that failed left its number empty; the others stay.
        AlbumCase{.name = "ResumedAfterAFailure",
                  .before = kAce,
                  .change = [](ImportCheckTest& album) { fs::remove(album.Image(2)); },
                  .after = kAce},
        // Edited in place: the same size, a time a second later.
        AlbumCase{.name = "OneSecondOffElsewhere",
                  .before = kAce,
                  .change =
                      [](ImportCheckTest& album) {
                          album.SetTime(album.Image(3), album.TimeOf(album.Source("e.jpg")) + 1s);
                      },
                  .after = kAce,
                  .numbers = 1,
                  .first = 3,
                  .listed = "e.jpg",
                  .exact = true},
        // FAT keeps times to two seconds: its copy's time may be a second off.
        AlbumCase{.name = "OneSecondOffOnFat",
                  .before = kAce,
                  .change =
                      [](ImportCheckTest& album) {
                          album.SetTime(album.Image(3), album.TimeOf(album.Source("e.jpg")) + 1s);
                      },
                  .after = kAce,
                  .fat = true},
        AlbumCase{.name = "ThreeSecondsOffOnFat",
                  .before = kAce,
                  .change =
                      [](ImportCheckTest& album) {
                          album.SetTime(album.Image(3), album.TimeOf(album.Source("e.jpg")) + 3s);
                      },
                  .after = kAce,
                  .numbers = 1,
                  .first = 3,
                  .listed = "e.jpg",
                  .fat = true},
        // A disk that counts whole seconds (ext3, ext4 with small inodes) cut the time.
        AlbumCase{.name = "CutToWholeSeconds",
                  .before = kAce,
                  .change =
                      [](ImportCheckTest& album) {
                          const auto whole = std::chrono::floor<std::chrono::seconds>(
                              album.TimeOf(album.Source("a.jpg")));
                          album.SetTime(album.Source("a.jpg"), whole + 500ms);
                          album.SetTime(album.Image(1), whole);
                      },
                  .after = kAce}),
    [](const auto& test) { return std::string(test.param.name); });

struct FolderCase {
    const char* name;
    // The source and destination, made as paths under the test's folder: "src", "dst",
    // or deeper.
    std::string source;
    std::string dest;
    std::vector<std::string> files;
    ImportRefusal refusal;
    std::string folder; // relative to the test's folder
};

class FoldersChosenByMistake : public ImportCheckTest,
                               public ::testing::WithParamInterface<FolderCase> {};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(FoldersChosenByMistake, StopTheImportBeforeItMakesAnything) {
    const FolderCase& c = GetParam();
    PutPhoto("a.jpg");
    fs::create_directories(test::FsPath(At("src/wwws/images/deeper")));
    fs::create_directories(test::FsPath(At("src/album")));
    fs::create_directories(test::FsPath(At("dst/wwws/images")));
#ifndef _WIN32
    fs::create_directory_symlink("src", At("link"));
#endif
    const auto before = Tree(Dir());

    WorkProgress progress;
    AlbumSequence sequence({At(c.source), At(c.dest), c.files, "1", false}, progress);
    const ImportCheck& check = sequence.CheckImport();
    EXPECT_EQ(check.refusal, c.refusal);
    EXPECT_EQ(check.folder, c.folder.empty() ? "" : At(c.folder));
    EXPECT_EQ(sequence.Run({.pages = false}).end, c.refusal == ImportRefusal::None
                                                      ? AlbumOutcome::End::Done
                                                      : AlbumOutcome::End::Refused);
    if (c.refusal != ImportRefusal::None) {
        EXPECT_EQ(Tree(Dir()), before);
    }
}

#ifdef _WIN32
#define SEP "\\"
#else
#define SEP "/"
#endif

std::vector<FolderCase> FolderCases() {
    const std::vector<std::string> one = {"a.jpg"};
    std::vector<FolderCase> cases = {
        {"FolderWithNoFiles", "dst", "src", {}, ImportRefusal::NoFiles, "dst"},
        {"SameFolder", "src", "src", one, ImportRefusal::SameFolder, "src"},
        {"DestinationIsTheSourcesAlbum", "src", "src/wwws", one,
         ImportRefusal::DestinationInSourceAlbum, "src" SEP "wwws"},
        {"DestinationInTheSourcesAlbum", "src", "src/wwws/images/deeper", one,
         ImportRefusal::DestinationInSourceAlbum, "src" SEP "wwws"},
        {"SourceIsTheDestinationsImages", "dst/wwws/images", "dst", one,
         ImportRefusal::SourceInDestinationAlbum, "dst" SEP "wwws"},
        // An album in a folder of the photographs' folder, outside its wwws, is fine.
        {"DestinationBesideTheSourcesAlbum", "src", "src/album", one, ImportRefusal::None, ""},
    };
#ifndef _WIN32 // links need a privilege on Windows
    cases.push_back(
        {"SameFolderThroughALink", "src", "link", one, ImportRefusal::SameFolder, "src"});
    cases.push_back({"DestinationInTheSourcesAlbumThroughALink", "src", "link/wwws/images", one,
                     ImportRefusal::DestinationInSourceAlbum, "src/wwws"});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Folders, FoldersChosenByMistake, ::testing::ValuesIn(FolderCases()),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace vernisel
