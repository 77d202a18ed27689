#pragma once

#include "builder/Progress.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace vernisel {

// The companion's one line of progress, in the user's language on standard error, redrawn in place:
// files or pages done of how many, bytes copied, and the time left once it can be told. It draws
// only when shown is set (standard error is a terminal and --quiet was not given); otherwise it
// only passes the stop request on. Messages go through Say, so that they never land in the middle
// of a progress line. An amount of bytes in binary units, in the user's language: "1.5 GiB", "1,5
// ГиБ".
std::string ByteSize(std::uint64_t bytes);

class ProgressLine : public WorkObserver {
public:
    ProgressLine(bool shown, const std::atomic<int>& stopSignal);

    // Starts a stage under its title ("Копирование изображений"); counted: whether its
    // items mean something to a person (files, pages) and are shown. bytes is the size
    // of the whole work when the caller knows it better than the builder does.
    void Stage(std::string_view title, bool counted, std::uint64_t bytes = 0);
    // Ends the stage: its last figures stay on the screen, on a line of their own.
    void Finish();
    // One message on a line of its own, shown or not.
    void Say(std::string_view message);
    // The figures of the stage that ran last: whether it counts items, how many are
    // done of how many.
    bool Counted() const { return counted_; }
    std::uint64_t Done() const { return done_; }
    std::uint64_t Items() const { return items_; }

    void Begin(std::uint64_t items, std::uint64_t bytes) override;
    void EndItem(std::uint64_t index) override;
    void Copied(std::uint64_t bytes) override;
    bool StopRequested() override;

private:
    void Draw(bool force);
    void Clear();

    bool shown_;
    const std::atomic<int>& stopSignal_;
    std::string title_;
    bool counted_ = false;
    std::uint64_t items_ = 0;
    std::uint64_t done_ = 0;
    std::uint64_t bytes_ = 0;
    std::uint64_t bytesDone_ = 0;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
};

} // namespace vernisel
