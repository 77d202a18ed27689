/*
 * Runs AlbumSequence over a small source folder and checks what is on disk after a full run, a
 * stop, a failed import and a count that does not convert. The steps follow one another as import,
 * start page, image pages. Each test hands the sequence an order and a WorkProgress: the steps
 * report their items to it, and a stop is asked through it. Results are read from the returned
 * outcome, from LastImport() when Run throws, and from the files themselves.
 */
#include "builder/AlbumSequence.h"

#include "ImportFixture.h"
#include "builder/Errors.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace vernisel {
namespace {

using test::Entries;
using test::Exists;

// Asks for a stop once item `after` of the step `stage` has ended. late: the stop
// comes after the step's own last look at the flag (as a click does that lands just
// as the step ends), so only the sequence sees it, between this step and the next.
class StopAt : public WorkProgress {
public:
    StopAt(WorkStage stage, std::uint64_t after, bool late)
        : stage_(stage), after_(after), late_(late) {}
    void EndItem(std::uint64_t index) override {
        WorkProgress::EndItem(index);
        // The stage has to be compared too, because item indexes begin again at 0 in each step:
        // index 0 ends once in the import and once more in the pages.
        if (Take().stage == stage_ && index == after_) {
            RequestStop();
        }
    }
    // With late set, whoever asks here hears no even after RequestStop(), so the step under way
    // runs to its end.
    bool StopRequested() override { return !late_ && WorkProgress::StopRequested(); }

private:
    WorkStage stage_;
    std::uint64_t after_;
    bool late_;
};

class AlbumSequenceTest : public test::ImportFixture {
protected:
    // The count is text and independent of the list: Order("zwei") still lists three files.
    AlbumOrder Order(const std::string& count = "3") const {
        return {Src(), Dst(), {"a.jpg", "b.jpg", "c.jpg"}, count, false};
    }
    void SetUp() override {
        ImportFixture::SetUp();
        // Three different lengths, 4, 2 and 1 bytes, so that a size given to the wrong file shows.
        Put("a.jpg", "aaaa");
        Put("b.jpg", "bb");
        Put("c.jpg", "c");
    }
    std::string Page(int k) const { return Dst() + "/wwws/" + std::to_string(k) + ".html"; }
};

TEST_F(AlbumSequenceTest, RunMakesTheWholeAlbumWithItsProgress) {
    WorkProgress progress;
    AlbumSequence sequence(Order(), progress);
    const AlbumOutcome outcome = sequence.Run();
    EXPECT_EQ(outcome.end, AlbumOutcome::End::Done);
    ASSERT_TRUE(outcome.import.has_value());
    EXPECT_EQ(outcome.import->copied, 3u);
    EXPECT_EQ(Images(), (std::set<std::string>{"1.jpg", "2.jpg", "3.jpg"}));
    EXPECT_TRUE(Exists(Dst() + "/index.html"));
    EXPECT_TRUE(Exists(Page(3)));
    // The snapshot holds the last step alone: 3 of 3 pages, not a sum over all the steps.
    const ProgressSnapshot last = progress.Take();
    EXPECT_EQ(last.stage, WorkStage::ImagePages);
    EXPECT_EQ(last.done, 3u);
    EXPECT_EQ(last.items, 3u);
}

TEST_F(AlbumSequenceTest, AStopEndsTheRunAtTheNextPointBetweenOrWithinSteps) {
    struct Case {
        const char* name;
        WorkStage stage; // where the stop comes
        std::uint64_t after;
        bool late;
        // The step that was cut short or never begun. A late stop at the import's last item, index
        // 2, leaves the import whole, so the step named is StartPage.
        WorkStage stoppedAt;
        std::set<std::string> images;
        bool startPage;
        // True only where the import itself was cut short; a stop in a later step leaves its
        // report uncancelled.
        bool cancelledImport;
    };
    const std::set<std::string> all{"1.jpg", "2.jpg", "3.jpg"};
    const Case cases[] = {
        {"within the import",
         WorkStage::Import,
         0,
         false,
         WorkStage::Import,
         {"1.jpg"},
         false,
         true},
        {"between the import and the start page", WorkStage::Import, 2, true, WorkStage::StartPage,
         all, false, false},
        {"between the start page and the pages", WorkStage::StartPage, 1, true,
         WorkStage::ImagePages, all, true, false},
        {"within the pages", WorkStage::ImagePages, 0, false, WorkStage::ImagePages, all, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty collection: images left by the one before would be skipped by
        // the import, and an old index.html would pass for a new one.
        std::filesystem::remove_all(Dst());
        std::filesystem::create_directory(Dst());
        StopAt progress(c.stage, c.after, c.late);
        AlbumSequence sequence(Order(), progress);
        const AlbumOutcome outcome = sequence.Run();
        EXPECT_EQ(outcome.end, AlbumOutcome::End::Stopped);
        EXPECT_EQ(outcome.step, c.stoppedAt);
        ASSERT_TRUE(outcome.import.has_value());
        EXPECT_EQ(outcome.import->cancelled, c.cancelledImport);
        EXPECT_EQ(Images(), c.images);
        EXPECT_EQ(Exists(Dst() + "/index.html"), c.startPage);
        // Page 1 only where the pages were stopped after it.
        EXPECT_EQ(Exists(Page(1)), c.stage == WorkStage::ImagePages);
        // Even the last case stops at item 0 of the pages, which is page 1.
        EXPECT_FALSE(Exists(Page(2)));
    }
}

TEST_F(AlbumSequenceTest, AStopAskedBeforeTheRunStartsNothing) {
    WorkProgress progress;
    progress.RequestStop();
    AlbumSequence sequence(Order(), progress);
    const AlbumOutcome outcome = sequence.Run();
    EXPECT_EQ(outcome.end, AlbumOutcome::End::Stopped);
    EXPECT_EQ(outcome.step, WorkStage::Import);
    // No report at all tells an import that never began from one that was cancelled, which does
    // leave a report.
    EXPECT_FALSE(outcome.import.has_value());
    EXPECT_TRUE(Entries(Dst()).empty());
}

TEST_F(AlbumSequenceTest, AFailedImportWritesNoPageUnlessAsked) {
    AlbumOrder order = Order();
    // The missing file stands second, so its number is 2, and the files after it keep their
    // places.
    order.files = {"a.jpg", "gone.jpg", "b.jpg", "c.jpg"};
    for (const bool keepGoing : {false, true}) {
        SCOPED_TRACE(keepGoing);
        std::filesystem::remove_all(Dst());
        std::filesystem::create_directory(Dst());
        WorkProgress progress;
        AlbumSequence sequence(order, progress);
        // By default a failed copy ends the run before the start page; the option lets both later
        // steps go on.
        const AlbumOutcome outcome = sequence.Run({.pagesAfterFailedImport = keepGoing});
        EXPECT_EQ(outcome.end,
                  keepGoing ? AlbumOutcome::End::Done : AlbumOutcome::End::ImportIncomplete);
        ASSERT_TRUE(outcome.import.has_value());
        ASSERT_EQ(outcome.import->failed.size(), 1u);
        EXPECT_EQ(outcome.import->failed[0].number, 2);
        EXPECT_EQ(Exists(Dst() + "/index.html"), keepGoing);
        EXPECT_EQ(Exists(Page(1)), keepGoing);
    }
    // The report stays with the sequence when a later step raises an error.
    order.countText = "zwei";
    WorkProgress progress;
    AlbumSequence sequence(order, progress);
    // The option is needed to get past the import, where gone.jpg fails again; without it the run
    // would end as ImportIncomplete before the count is converted. As Run throws, no outcome comes
    // back and LastImport() is the way to the report.
    EXPECT_THROW(sequence.Run({.pagesAfterFailedImport = true}), ConvertError);
    ASSERT_TRUE(sequence.LastImport().has_value());
    EXPECT_EQ(sequence.LastImport()->failed.size(), 1u);
}

TEST_F(AlbumSequenceTest, ACountThatDoesNotConvertStillGetsItsStartPageButNoPage) {
    WorkProgress progress;
    AlbumSequence sequence(Order("zwei"), progress);
    // With the import left out there is neither a report nor an images folder. The start page is
    // written before the count is converted, so it outlives the error.
    EXPECT_THROW(sequence.Run({.import = false}), ConvertError);
    EXPECT_FALSE(sequence.LastImport().has_value());
    EXPECT_TRUE(Exists(Dst() + "/index.html"));
    EXPECT_FALSE(Exists(Dst() + "/wwws/images"));
    EXPECT_FALSE(Exists(Page(1)));
}

TEST_F(AlbumSequenceTest, SizesAreLookedAtByTheirUtf8NamesAndAreZeroForWhatIsNoFile) {
    Put("Фото с моря.jpg", "sea");
    test::MakeFolder(Src() + "/папка");
    WorkProgress progress;
    AlbumSequence sequence(
        {Src(), Dst(), {"Фото с моря.jpg", "gone.jpg", "папка", "b.jpg"}, "4", false}, progress);
    // One size for each listed name, in list order. The missing file and the folder get 0 rather
    // than being dropped, so a size keeps the index of its file.
    EXPECT_EQ(sequence.Sizes(), (std::vector<std::uint64_t>{3, 0, 0, 2}));
}

TEST_F(AlbumSequenceTest, TheSizesAreFoundOnceForTheRoomAndTheImportsBytes) {
    std::filesystem::create_directories(Dst() + "/wwws/images");
    test::WriteFile(Image(1), "there");
    WorkProgress progress;
    AlbumSequence sequence(Order(), progress);
    // This first call fixes the sizes, so it has to come before b.jpg grows below. The image
    // already there makes no difference here: a.jpg still counts with its 4 bytes.
    EXPECT_EQ(sequence.Sizes(), (std::vector<std::uint64_t>{4, 2, 1}));
    const ImportRoom room = sequence.MeasureRoom();
    // Only the 2 and 1 bytes of the other two files need room.
    EXPECT_EQ(room.toCopy, 3u); // 1.jpg is there
    // A source that grows now is not looked at again.
    Put("b.jpg", "bbbbbbbb");
    const ImportReport report = sequence.Import();
    EXPECT_EQ(report.skipped, 1u);
    const ProgressSnapshot s = progress.Take();
    // The total is 4 + 2 + 1 from the sizes found earlier; looking again would give 4 + 8 + 1 =
    // 13. The skipped file counts as done, in bytes as well as in items.
    EXPECT_EQ(s.totalBytes, 7u);
    EXPECT_EQ(s.bytesDone, 7u);
    EXPECT_EQ(s.done, 3u);
}

} // namespace
} // namespace vernisel
