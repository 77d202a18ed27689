// Hostile destination folders. The import stays silent whatever happens; writing a
// text file fails with "Cannot create file <path as formed>"; and nothing that was
// there before, at the source or at the destination, is changed or lost.
#include "Faults.h"
#include "builder/ImageImport.h"
#include "builder/ImagePages.h"
#include "builder/Paths.h"
#include "builder/StartPage.h"
#include "listing/FileListing.h"

#include <functional>
#include <set>
#include <string>

namespace vernisel::test {
namespace {

class HostileDestination;

struct DestinationCase {
    const char* name;
    // Sets the destination up under the test folder (beside "src") and gives its
    // path, or a skip reason through reason.
    std::function<std::string(HostileDestination& test, const std::string& src, SkipReason& reason)>
        make;
    bool importCopies;
    bool startPageFails;
    bool pagesFail;
};

void PrintTo(const DestinationCase& c, std::ostream* os) {
    *os << c.name;
}

class HostileDestination : public FaultTest, public ::testing::WithParamInterface<DestinationCase> {
public:
    using FaultTest::At;
    using FaultTest::Folder;
};

TEST_P(HostileDestination, ImportIsSilentTextFilesFailWithThePathAndNothingIsLost) {
    const DestinationCase& c = GetParam();
    const std::string src = Folder("src");
    WriteFile(src + "/a.jpg", std::string(6000, 'a'));
    WriteFile(src + "/b.jpg", std::string(6000, 'b'));
    SkipReason reason;
    const std::string dest = c.make(*this, src, reason);
    VERNISEL_REQUIRE_FAULT(reason);
    const auto sourceBefore = Snapshot(src);
    // Everything under the test folder but the source and what the builder may add.
    auto others = [&] {
        auto all = Snapshot(Dir());
        std::erase_if(all, [](const auto& entry) {
            return entry.first.starts_with("src/") ||
                   entry.first.find("filler") != std::string::npos;
        });
        return all;
    };
    const auto othersBefore = others();

    const std::vector<std::string> list = ListSourceFiles(src).Strings();
    ASSERT_EQ(list, (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_NO_THROW(ImportImages(src, dest, list));
    EXPECT_EQ(ErrorOf([&] { WriteStartPage(dest, "2", false); }),
              c.startPageFails ? "Cannot create file " + dest + "/index.html" : "");
    EXPECT_EQ(ErrorOf([&] { GenerateImagePages(dest, 2); }),
              c.pagesFail ? "Cannot create file " + dest + "/wwws/1.html" : "");

    if (c.importCopies) {
        EXPECT_EQ(ReadFile(ImagePath(dest, 1)), std::string(6000, 'a'));
        EXPECT_EQ(ReadFile(ImagePath(dest, 2)), std::string(6000, 'b'));
    } else {
        EXPECT_FALSE(Exists(ImagePath(dest, 1)));
        EXPECT_FALSE(Exists(ImagePath(dest, 2)));
    }
    // The source keeps every byte; a collection made inside it only adds.
    auto sourceAfter = Snapshot(src);
    std::erase_if(sourceAfter,
                  [&](const auto& entry) { return !sourceBefore.contains(entry.first); });
    EXPECT_EQ(sourceAfter, sourceBefore);
    // What stood at the destination before is all still there, unchanged.
    const auto othersAfter = others();
    for (const auto& [path, bytes] : othersBefore) {
        ASSERT_TRUE(othersAfter.contains(path)) << path;
        EXPECT_EQ(othersAfter.at(path), bytes) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, HostileDestination,
    ::testing::Values(
        DestinationCase{"Missing",
                        [](HostileDestination& fixture, const std::string&, SkipReason&) {
                            return fixture.At("missing");
                        },
                        false, true, true},
        DestinationCase{"RegularFileInItsPlace",
                        [](HostileDestination& fixture, const std::string&, SkipReason&) {
                            const std::string d = fixture.At("file");
                            WriteFile(d, "precious, not a folder");
                            return d;
                        },
                        false, true, true},
        DestinationCase{"RegularFileWhereTheCollectionFolderGoes",
                        [](HostileDestination& fixture, const std::string&, SkipReason&) {
                            const std::string d = fixture.Folder("dest");
                            WriteFile(d + "/wwws", "precious, not a folder");
                            return d;
                        },
                        false, false, true},
        DestinationCase{"ReadOnlyMedium",
                        [](HostileDestination& fixture, const std::string&, SkipReason& reason) {
                            const std::string d = fixture.Folder("dest");
                            WriteFile(d + "/earlier.txt", "already there");
                            reason = MakeReadOnly(d);
                            return d;
                        },
                        false, true, true},
        DestinationCase{"FullDisk",
                        [](HostileDestination& fixture, const std::string&, SkipReason& reason) {
                            const std::string d = fixture.Folder("dest");
                            reason = MountTmpfs(d, "size=64k");
                            if (reason.empty() && FillDisk(d + "/filler") == 0)
                                reason = "could not fill the disk";
                            return d;
                        },
                        false, true, true},
        DestinationCase{
            "SameAsTheSource",
            [](HostileDestination&, const std::string& src, SkipReason&) { return src; }, true,
            false, false}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace vernisel::test
