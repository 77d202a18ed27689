/*
 * Plays the part of an import or a page run towards WorkProgress and checks the figures and texts
 * that come out. Start names the step, the observer calls report items and bytes, Take turns the
 * state into a snapshot, and the text functions word that snapshot with kWords. The first test
 * passes its own time points, so minutes of work are checked without waiting. The later tests
 * cover what survives a new step and how amounts and times are rounded.
 */
#include "builder/WorkProgress.h"

#include "builder/ProgressTexts.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace vernisel {
namespace {

using namespace std::chrono_literals;

// The texts count in steps of 1024 under the names KB and MB, so 100 * MiB is expected as "100
// MB".
constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

// The words the texts are made of here; the windows and the companion bring their own.
constexpr ProgressWords kWords{
    .decimalMark = ".",
    .groupMark = ",",
    .units = {"B", "KB", "MB", "GB", "TB", "PB"},
    .importOperation = "Copying images…",
    .startPageOperation = "Writing the start page…",
    .pagesOperation = "Writing pages…",
    .stopping = "Stopping…",
    .importCount = "Files done: %1 of %2",
    .startPageCount = "Lines written: %1 of %2",
    .pagesCount = "Pages written: %1 of %2",
    .copied = "Copied: %1",
    .copiedOf = "Copied: %1 of %2",
    .secondsLeft = "About %1 s left",
    .minutesLeft = "About %1 min left",
    .hoursLeft = "About %1 h left",
    .hoursMinutesLeft = "About %1 h %2 min left",
};

// A file skipped because its image is there: begun and ended, nothing copied.
void Skip(WorkObserver& o, std::uint64_t i) {
    o.BeginItem(i, "skipped.jpg");
    // With sizes known, ending an item counts its whole size as done even though no bytes were
    // reported. Two skipped files of 4 MiB thus give 8 MiB done and still no pace.
    o.EndItem(i);
}

// The bytes are reported between the item's begin and end, as a part that counts at once; the item
// itself counts as done when it ends.
void Copy(WorkObserver& o, std::uint64_t i, std::uint64_t bytes) {
    o.BeginItem(i, "copied.jpg");
    o.Copied(bytes);
    o.EndItem(i);
}

// Each case starts a fresh WorkProgress, plays its calls and takes one snapshot at a chosen
// moment. The case then gives both the raw figures and the texts made of them, so a wrong text can
// be told from a wrong figure.
TEST(WorkProgressTest, FiguresRateAndTimeLeft) {
    struct Case {
        const char* name;
        WorkStage stage;
        // One size per item, in item order. They are used when their number equals the item count
        // given to Begin; otherwise the totals stay 0 and progress goes by items.
        std::vector<std::uint64_t> sizes;
        std::function<void(WorkObserver&)> work;
        std::chrono::milliseconds at; // since the step started
        std::uint64_t done;
        std::uint64_t bytesDone;
        std::uint64_t totalBytes;
        double rate; // bytes or items a second; 0: none
        // Empty while there is no pace, and also once nothing is left to do.
        std::optional<std::chrono::seconds> timeLeft;
        // Share of the bytes when the sizes are known, else of the items; -1 before Begin, when
        // there is nothing to take a share of.
        int permille;
        std::string count;
        std::string amount;
        std::string timeLeftText;
    };
    const Case cases[] = {
        {"the pace has not settled yet",
         WorkStage::Import,
         {100 * MiB, 300 * MiB},
         [](WorkObserver& o) {
             // At 1999 ms the share is already shown, 100 of 400 MiB, but neither a rate nor a
             // time left is given; the cases from 3 s on have both.
             o.Begin(2, 0);
             Copy(o, 0, 100 * MiB);
         },
         1999ms,
         1,
         100 * MiB,
         400 * MiB,
         0,
         std::nullopt,
         250,
         "Files done: 1 of 2",
         "Copied: 100 MB of 400 MB",
         ""},
        {"settled: the time left by the bytes copied",
         WorkStage::Import,
         {100 * MiB, 300 * MiB},
         [](WorkObserver& o) {
             // 100 MiB in 10 s is 10 MiB a second, so the remaining 300 MiB take 30 s.
             o.Begin(2, 0);
             Copy(o, 0, 100 * MiB);
         },
         10s,
         1,
         100 * MiB,
         400 * MiB,
         10.0 * MiB,
         30s,
         250,
         "Files done: 1 of 2",
         "Copied: 100 MB of 400 MB",
         "About 30 s left"},
        {"a file under way counts its part",
         WorkStage::Import,
         {4 * MiB, 12 * MiB},
         [](WorkObserver& o) {
             o.Begin(2, 0);
             Copy(o, 0, 4 * MiB);
             // Never ended, so the count stays at 1 while its 4 MiB are already in the amount: 8
             // MiB in 4 s, 8 MiB left, 4 s, which the text rounds up to 5.
             o.BeginItem(1, "b.jpg");
             o.Copied(4 * MiB);
         },
         4s,
         1,
         8 * MiB,
         16 * MiB,
         2.0 * MiB,
         4s,
         500,
         "Files done: 1 of 2",
         "Copied: 8.0 MB of 16.0 MB",
         "About 5 s left"},
        // Files 1 and 2 have their images; 3 is half copied. The skipped bytes are
        // done but take no time: 2 MiB in 4 s, 6 MiB left, 12 s.
        {"re-import, under way",
         WorkStage::Import,
         {4 * MiB, 4 * MiB, 4 * MiB, 4 * MiB},
         [](WorkObserver& o) {
             o.Begin(4, 0);
             Skip(o, 0);
             Skip(o, 1);
             o.BeginItem(2, "c.jpg");
             o.Copied(2 * MiB);
         },
         4s,
         2,
         10 * MiB,
         16 * MiB,
         0.5 * MiB,
         12s,
         625,
         "Files done: 2 of 4",
         "Copied: 10.0 MB of 16.0 MB",
         "About 15 s left"},
        {"re-import, ended: the totals are reached and no time is left",
         WorkStage::Import,
         {4 * MiB, 4 * MiB, 4 * MiB, 4 * MiB},
         [](WorkObserver& o) {
             // The pace comes from the 8 MiB really copied in 10 s, 0.8 MiB a second, while the
             // amount includes the 8 MiB skipped.
             o.Begin(4, 0);
             Skip(o, 0);
             Skip(o, 1);
             Copy(o, 2, 4 * MiB);
             Copy(o, 3, 4 * MiB);
         },
         10s,
         4,
         16 * MiB,
         16 * MiB,
         0.8 * MiB,
         std::nullopt,
         1000,
         "Files done: 4 of 4",
         "Copied: 16.0 MB of 16.0 MB",
         ""},
        {"re-import of an album that is complete: nothing copied, no pace",
         WorkStage::Import,
         {4 * MiB, 4 * MiB},
         [](WorkObserver& o) {
             o.Begin(2, 0);
             Skip(o, 0);
             Skip(o, 1);
         },
         10s,
         2,
         8 * MiB,
         8 * MiB,
         0,
         std::nullopt,
         1000,
         "Files done: 2 of 2",
         "Copied: 8.0 MB of 8.0 MB",
         ""},
        {"an import without sizes: the bytes copied alone, the pace of the files",
         WorkStage::Import,
         {},
         [](WorkObserver& o) {
             // Without sizes the half-copied second file adds to the amount, 3 + 1.5 MiB, but not
             // to the pace: one file in 3 s, three left, 9 s.
             o.Begin(4, 0);
             Copy(o, 0, 3 * MiB);
             o.BeginItem(1, "b.jpg");
             o.Copied(1536 * 1024);
         },
         3s,
         1,
         0,
         0,
         1.0 / 3,
         9s,
         250,
         "Files done: 1 of 4",
         "Copied: 4.5 MB",
         "About 10 s left"},
        {"sizes of another list are not taken",
         WorkStage::Import,
         {1, 2, 3},
         [](WorkObserver& o) {
             // Three sizes against two items: the whole list is dropped, not cut to fit. One file
             // in 10 s leaves one more, so 10 s.
             o.Begin(2, 0);
             Copy(o, 0, 1);
         },
         10s,
         1,
         0,
         0,
         0.1,
         10s,
         500,
         "Files done: 1 of 2",
         "Copied: 1 B",
         "About 10 s left"},
        {"pages: the pace of the items, counts in groups",
         WorkStage::ImagePages,
         {},
         [](WorkObserver& o) {
             // 250,000 pages in 60 s leave 750,000, which is three times as long: 180 s.
             o.Begin(1000000, 0);
             for (std::uint64_t i = 0; i < 250000; ++i) {
                 o.BeginItem(i, {});
                 o.EndItem(i);
             }
         },
         1min,
         250000,
         0,
         0,
         250000.0 / 60,
         180s,
         250,
         "Pages written: 250,000 of 1,000,000",
         "",
         "About 3 min left"},
        {"start page, not begun",
         WorkStage::StartPage,
         {},
         [](WorkObserver&) {},
         10s,
         0,
         0,
         0,
         0,
         std::nullopt,
         -1,
         "",
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkProgress progress;
        const auto start = WorkProgress::Clock::now();
        // Start and Take get points on the same clock, so the elapsed time is exactly c.at,
        // however long the calls in between really take.
        progress.Start(c.stage, c.sizes, start);
        c.work(progress);
        const ProgressSnapshot s = progress.Take(start + c.at);
        EXPECT_EQ(s.stage, c.stage);
        EXPECT_EQ(s.done, c.done);
        EXPECT_EQ(s.bytesDone, c.bytesDone);
        EXPECT_EQ(s.totalBytes, c.totalBytes);
        EXPECT_EQ(s.timeLeft, c.timeLeft);
        ASSERT_EQ(s.rate.has_value(), c.rate > 0);
        if (s.rate) {
            // The tolerance is relative because rates such as 1.0 / 3 have no exact binary form
            // and range from 0.1 to millions.
            EXPECT_NEAR(*s.rate, c.rate, c.rate * 1e-9);
        }
        EXPECT_EQ(s.Permille(), c.permille);
        EXPECT_EQ(CountText(s, kWords), c.count);
        EXPECT_EQ(AmountText(s, kWords), c.amount);
        EXPECT_EQ(TimeLeftText(s, kWords), c.timeLeftText);
    }
}

// Start resets the figures, but a request to stop outlives it, so a stop asked for during the
// import still holds when the start page's turn comes.
TEST(WorkProgressTest, ANewStepStartsFromNothingAndTheStopStaysAsked) {
    WorkProgress progress;
    progress.Start(WorkStage::Import, {10, 20});
    progress.Begin(2, 0);
    Copy(progress, 0, 10);
    progress.RequestStop();
    // While a stop is asked for, its text takes the place of the operation's.
    EXPECT_EQ(OperationText(progress.Take(), kWords), "Stopping…");

    progress.Start(WorkStage::StartPage);
    const ProgressSnapshot s = progress.Take();
    EXPECT_FALSE(s.begun);
    EXPECT_EQ((std::vector<std::uint64_t>{s.items, s.done, s.copied, s.totalBytes, s.bytesDone}),
              (std::vector<std::uint64_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(s.name, "");
    EXPECT_TRUE(progress.StopRequested());
    progress.ClearStop();
    // With the request cleared, the text is that of the step started last, not of the import.
    EXPECT_EQ(OperationText(progress.Take(), kWords), "Writing the start page…");
}

TEST(ProgressTextsTest, AmountsAtTheBoundariesOfTheUnits) {
    const std::pair<std::uint64_t, const char*> amounts[] = {
        {0, "0 B"},
        {999, "999 B"},
        {1000, "1.0 KB"},
        {1536, "1.5 KB"},
        {102348, "99.9 KB"}, // 99.949 KiB
        {102349, "100 KB"},  // 99.950 KiB
        {1023487, "999 KB"}, // 999.499 KiB
        {1023488, "1.0 MB"}, // 999.5 KiB
        // A half of the last digit shown is rounded up: 12.25 KiB and 100.5 KiB.
        {12544, "12.3 KB"},
        {102912, "101 KB"},
        {std::uint64_t{100} << 20, "100 MB"},
        {(std::uint64_t{999} << 20) + (std::uint64_t{400} << 10), "999 MB"},
        {(std::uint64_t{1} << 30) - 1, "1.0 GB"},
        {std::uint64_t{3} << 40, "3.0 TB"},
        {std::uint64_t{1} << 50, "1.0 PB"},
        {UINT64_MAX, "16,384 PB"},
    };
    for (const auto& [bytes, text] : amounts) {
        EXPECT_EQ(ByteAmountText(bytes, kWords), text) << bytes;
    }
}

// Times are rounded up: to 5 s steps with 5 s as the least, from 55 s on to whole minutes, and
// from 60 minutes on to hours and minutes. So 3599 s become 60 minutes, shown as "1 h" without a
// minutes part, and 3601 s become 61 minutes.
TEST(ProgressTextsTest, TimesLeftRoundToStepsThatDoNotFlicker) {
    const std::pair<std::chrono::seconds, const char*> times[] = {
        {0s, "About 5 s left"},           {5s, "About 5 s left"},
        {6s, "About 10 s left"},          {12s, "About 15 s left"},
        {54s, "About 55 s left"},         {55s, "About 1 min left"},
        {60s, "About 1 min left"},        {61s, "About 2 min left"},
        {3599s, "About 1 h left"},        {3601s, "About 1 h 1 min left"},
        {9000s, "About 2 h 30 min left"},
    };
    for (const auto& [left, text] : times) {
        EXPECT_EQ(TimeLeftText(left, kWords), text) << left.count();
    }
}

TEST(ProgressTextsTest, AnotherLanguageKeepsTheUnitsAndTheRounding) {
    // Only the words these three texts need are set; 61 s rounds up to 2 minutes, so the minutes
    // form is enough.
    ProgressWords english;
    english.decimalMark = ".";
    english.groupMark = ",";
    english.units = {"B", "KB", "MB", "GB", "TB", "PB"};
    english.importCount = "Files done: %1 of %2";
    english.copiedOf = "Copied: %1 of %2";
    english.minutesLeft = "About %1 min left";
    ProgressSnapshot s;
    // The snapshot is filled by hand, without a WorkProgress. A step not begun has an empty count
    // text, so this flag must be set.
    s.begun = true;
    s.items = 1234;
    s.done = 1000;
    s.totalBytes = 16 * MiB;
    s.bytesDone = 1536 * 1024;
    EXPECT_EQ(CountText(s, english), "Files done: 1,000 of 1,234");
    EXPECT_EQ(AmountText(s, english), "Copied: 1.5 MB of 16.0 MB");
    EXPECT_EQ(TimeLeftText(61s, english), "About 2 min left");
}

} // namespace
} // namespace vernisel
