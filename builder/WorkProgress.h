#pragma once

#include "builder/Progress.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vernisel {

// The long steps of an album, each with its own texts in a progress display.
enum class WorkStage { Import, StartPage, ImagePages };

// The first seconds of a piece of work say little about its pace: before this much
// time no rate and no time left are told.
inline constexpr std::chrono::seconds kProgressSettle{2};

// How far a long step has got, at one moment, as a progress display draws it.
struct ProgressSnapshot {
    WorkStage stage = WorkStage::Import;
    bool begun = false;           // the step has said how many items it has
    std::uint64_t items = 0;      // files, start page lines or pages
    std::uint64_t done = 0;       // items ended, those skipped (images already there) too
    std::uint64_t copied = 0;     // bytes really copied
    std::uint64_t totalBytes = 0; // bytes of all the items; 0 when not known
    // Of totalBytes: the bytes of the items done, images already there included, and
    // what is copied of the item under way. Reaches totalBytes when the step ends.
    std::uint64_t bytesDone = 0;
    std::string name; // the file being copied; empty for the other steps
    std::chrono::milliseconds elapsed{0};
    bool stopping = false; // a stop was asked for
    // Bytes (when totalBytes is known) or items per second of the work really done,
    // once the pace has settled (kProgressSettle).
    std::optional<double> rate;
    // Time to the end at that rate; none before the pace has settled or when nothing is
    // left to do.
    std::optional<std::chrono::seconds> timeLeft;

    // How much of the step is done, in thousandths, as a progress bar shows it: by the
    // bytes where they are known, else by the items; -1 before the step has begun.
    int Permille() const;
};

// The progress of the album's long steps, one at a time: an observer of the builder's
// work that keeps the figures, and the stop flag. The work's thread calls the observer,
// any other thread (a window's) may take a snapshot or ask for a stop at the same
// time. Not final: a front end that draws as the work goes (the companion's terminal
// line) overrides the observer calls and passes them on.
class WorkProgress : public WorkObserver {
public:
    using Clock = std::chrono::steady_clock;

    // Starts the figures of a new step at now. itemSizes: the bytes of each item, in
    // item order, where known (the import's sources), so that the bytes of the items
    // skipped count as done; empty otherwise.
    virtual void Start(WorkStage stage, std::vector<std::uint64_t> itemSizes = {},
                       Clock::time_point now = Clock::now());

    // Asks the work to stop at its next point where nothing is half done, and the
    // steps after it not to start. Stays asked until ClearStop.
    void RequestStop() { stop_ = true; }
    void ClearStop() { stop_ = false; }
    bool Stopping() const { return stop_; }

    ProgressSnapshot Take(Clock::time_point now = Clock::now()) const;

    void Begin(std::uint64_t items, std::uint64_t bytes) override;
    void BeginItem(std::uint64_t index, std::string_view name) override;
    void Copied(std::uint64_t bytes) override;
    void EndItem(std::uint64_t index) override;
    bool StopRequested() override { return stop_; }

private:
    mutable std::mutex mutex_; // the stage, the start, the sizes and the name
    WorkStage stage_ = WorkStage::Import;
    Clock::time_point start_{};
    std::vector<std::uint64_t> sizesBefore_; // [i]: bytes of the items before item i
    std::string name_;
    std::atomic<bool> begun_{false};
    std::atomic<std::uint64_t> items_{0};
    std::atomic<std::uint64_t> builderBytes_{0};
    std::atomic<std::uint64_t> done_{0};
    std::atomic<std::uint64_t> copied_{0};
    std::atomic<std::uint64_t> itemCopied_{0};
    std::atomic<bool> stop_{false};
};

} // namespace vernisel
