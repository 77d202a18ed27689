/*
 * Runs the import, the image pages and the start page with an observer that records their reports
 * and can ask them to stop. The first test follows files of every outcome through one import; the
 * others stop the work at a chosen item and look at what is left on disk. A stopped import returns
 * a report marked as cancelled, while stopped pages throw WorkCancelled. What was finished before
 * the stop stays, and a start page is replaced whole or not at all.
 */
#include "builder/Progress.h"

#include "ImportFixture.h"
#include "builder/ImageImport.h"
#include "builder/ImagePages.h"
#include "builder/StartPage.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace vernisel {
namespace {

using test::Entries;
using test::Exists;
using test::ReadFile;
using test::WriteFile;

// Records what the work reports and asks it to stop once stopAfter items have ended.
class Recorder : public WorkObserver {
public:
    // With the default the count is never reached in practice, so the recorder only listens; with
    // 0 it asks for a stop the first time the work looks.
    explicit Recorder(std::uint64_t stopAfter = UINT64_MAX) : stopAfter_(stopAfter) {}
    void Begin(std::uint64_t items, std::uint64_t) override { total = items; }
    void BeginItem(std::uint64_t index, std::string_view name) override {
        began.push_back(index);
        names.emplace_back(name);
    }
    void Copied(std::uint64_t bytes) override { copiedBytes += bytes; }
    // Counts items whatever became of them, so skipped and failed files bring a stop nearer too.
    void EndItem(std::uint64_t) override { ++ended; }
    bool StopRequested() override { return ended >= stopAfter_; }

    std::uint64_t total = 0;
    std::uint64_t ended = 0;
    std::uint64_t copiedBytes = 0;
    std::vector<std::uint64_t> began;
    std::vector<std::string> names;

private:
    std::uint64_t stopAfter_;
};

using ProgressTest = test::ImportFixture;

TEST_F(ProgressTest, ImportReportsEveryFileItsBytesAndWhatBecameOfIt) {
    WriteFile(Src() + "/a", "aaaa");
    WriteFile(Src() + "/b", "bb");
    WriteFile(Src() + "/c", "c");
    std::filesystem::create_directories(Dst() + "/wwws/images");
    // Number 2 is taken before the import, with bytes unlike those of b, so an overwrite would
    // show.
    WriteFile(Image(2), "earlier");
#ifdef _WIN32
    // Windows has no FIFOs in folders; a file another program holds without sharing
    // cannot be read either.
    WriteFile(Src() + "/fifo", "held");
    // Share mode 0 refuses other opens while this handle lives, so it is closed only after the
    // import.
    const HANDLE held = ::CreateFileW(test::FsPath(Src() + "/fifo").c_str(), GENERIC_READ, 0,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
#else
    // Nobody writes to this FIFO: an import that simply opened it for reading would wait here
    // forever instead of reporting a failure.
    ASSERT_EQ(::mkfifo((Src() + "/fifo").c_str(), 0600), 0);
#endif
    std::filesystem::create_directory(Src() + "/folder");

    Recorder recorder;
    const ImportReport report =
        ImportImages(Src(), Dst(), {"a", "b", "gone", "c", "fifo", "folder"}, &recorder);
#ifdef _WIN32
    ::CloseHandle(held);
#endif

    EXPECT_EQ(recorder.total, 6u);
    // Two copied, one skipped and three failed make the six.
    EXPECT_EQ(recorder.ended, 6u);
    EXPECT_EQ(recorder.names, (std::vector<std::string>{"a", "b", "gone", "c", "fifo", "folder"}));
    EXPECT_EQ(recorder.copiedBytes, 5u); // a and c; b's number already had an image
    EXPECT_EQ(report.copied, 2u);
    EXPECT_EQ(report.skipped, 1u);
    EXPECT_FALSE(report.cancelled);
    ASSERT_EQ(report.failed.size(), 3u);
    EXPECT_EQ(report.failed[0].name, "gone");
    // The number is the file's place in the list, counted from 1. A failure leaves its number
    // empty and does not move the later files up: "gone" is third, and c still becomes image 4.
    EXPECT_EQ(report.failed[0].number, 3);
    EXPECT_EQ(report.failed[0].reason, CopyFailure::Vanished);
    EXPECT_EQ(report.failed[1].name, "fifo");
    EXPECT_EQ(report.failed[1].number, 5);
    EXPECT_EQ(report.failed[1].reason, CopyFailure::Unreadable);
    EXPECT_EQ(report.failed[2].reason, CopyFailure::Unreadable);
    EXPECT_EQ(ReadFile(Image(2)), "earlier");
    EXPECT_EQ(ReadFile(Image(4)), "c");
}

TEST_F(ProgressTest, StoppedImportKeepsWhatItCopiedAndLeavesTheRestForTheNextRun) {
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        // Appended, not "f" + std::to_string(...): GCC 12 warns falsely on that at -O3
        // (GCC bug 105651).
        names.push_back(std::string("f").append(std::to_string(100 + i)));
        // File i has i + 1 bytes, so image k must have k bytes, and a file copied to the wrong
        // number shows by its length.
        WriteFile(Src() + "/" + names.back(), std::string(static_cast<std::size_t>(i + 1), 'x'));
    }
    Recorder recorder(10);
    const ImportReport first = ImportImages(Src(), Dst(), names, &recorder);
    EXPECT_TRUE(first.cancelled);
    // Exactly ten: the stop is noticed before an eleventh file is copied.
    EXPECT_EQ(first.copied, 10u);
    EXPECT_TRUE(first.failed.empty());
    EXPECT_EQ(Entries(Dst() + "/wwws/images").size(), 10u);

    // The same list without an observer: the ten images already there are skipped by number and
    // the other thirty copied.
    const ImportReport second = ImportImages(Src(), Dst(), names);
    EXPECT_FALSE(second.cancelled);
    EXPECT_EQ(second.skipped, 10u);
    EXPECT_EQ(second.copied, 30u);
    for (int k = 1; k <= 40; ++k)
        EXPECT_EQ(ReadFile(Image(k)), std::string(static_cast<std::size_t>(k), 'x')) << k;
}

TEST_F(ProgressTest, StoppedPagesKeepThePagesWrittenBefore) {
    std::filesystem::create_directories(Dst() + "/wwws/images");
    Recorder recorder(3);
    EXPECT_THROW(GenerateImagePages(Dst(), 10, &recorder), WorkCancelled);
    EXPECT_EQ(recorder.total, 10u);
    // The exact list also shows that no half-written page or temporary file stays behind; "images"
    // is the folder made above.
    EXPECT_EQ(Entries(Dst() + "/wwws"),
              (std::set<std::string>{"1.html", "2.html", "3.html", "images"}));
}

TEST_F(ProgressTest, StoppedStartPageLeavesTheEarlierOneWhole) {
    WriteStartPage(Dst(), "500", true);
    const std::string earlier = ReadFile(Dst() + "/index.html");
    // Asks for the stop from the start, so no part of the new page may reach index.html.
    Recorder recorder(0);
    EXPECT_THROW(WriteStartPage(Dst(), "100000", true, &recorder), WorkCancelled);
    EXPECT_EQ(ReadFile(Dst() + "/index.html"), earlier);
    // The earlier page alone: the stopped run has left no temporary file beside it.
    EXPECT_EQ(Entries(Dst()), std::set<std::string>{"index.html"});

    // Without an earlier page, a stopped one leaves nothing.
    std::filesystem::remove(Dst() + "/index.html");
    Recorder again(0);
    EXPECT_THROW(WriteStartPage(Dst(), "100000", true, &again), WorkCancelled);
    EXPECT_FALSE(Exists(Dst() + "/index.html"));
}

} // namespace
} // namespace vernisel
