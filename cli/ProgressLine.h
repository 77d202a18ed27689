#pragma once

#include "builder/ProgressTexts.h"
#include "builder/WorkProgress.h"
#include "cli/System.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vernisel {

// The words of the progress window's texts and units, through cli::Translate: Russian
// under a Russian locale, English elsewhere (always on Windows, which has no message
// catalogue). The amounts and times are rounded as the window rounds them; the
// decimal mark and the separator between groups of three digits are the locale's.
ProgressWords CompanionWords();

// The companion's progress: the builder's progress model, drawn as one line on
// standard error, redrawn in place, a line for each step of the album: what the step
// does, items done of how many, bytes copied of how many, and the time left once it
// can be told, in the progress window's words and units, in the user's language. It
// draws only when shown is set (standard error is a terminal and --quiet was not
// given); otherwise it only keeps the figures and passes the stop request on. Messages
// go through Say, so that they never land in the middle of a progress line.
class ProgressLine : public WorkProgress {
public:
    // The line goes to write; with escapes set the rest of a redrawn line is cleared
    // with an escape sequence, else (a console that reads none) covered with blanks.
    ProgressLine(bool shown, const std::atomic<int>& stopSignal,
                 bool escapes = cli::TerminalTakesEscapes(),
                 std::function<void(std::string_view)> write = cli::WriteError);

    // Ends the step drawn last: its last figures stay on the screen, on a line of
    // their own.
    void Finish();
    // Ends the step drawn last and clears its line, for a message that says it better.
    void Drop();
    // One message on a line of its own, shown or not.
    void Say(std::string_view message);

    // A new step ends the line of the one before.
    void Start(WorkStage stage, std::vector<std::uint64_t> itemSizes = {},
               Clock::time_point now = Clock::now()) override;
    void Begin(std::uint64_t items, std::uint64_t bytes) override;
    void EndItem(std::uint64_t index) override;
    void Copied(std::uint64_t bytes) override;
    // A stop signal (stopSignal) as well as a stop asked for otherwise.
    bool StopRequested() override;

private:
    void Draw(bool force);
    void Clear();

    void Put(std::string_view text) const;

    bool shown_;
    const std::atomic<int>& stopSignal_;
    bool escapes_;
    std::function<void(std::string_view)> write_;
    std::size_t width_ = 0; // characters of the line drawn last
    ProgressWords words_;
    bool started_ = false; // a step has started and its line is not finished
    bool drawn_ = false;
    std::chrono::steady_clock::time_point lastDraw_;
};

} // namespace vernisel
