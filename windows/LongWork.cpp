/*
 * Runs one step on a worker thread while the calling thread keeps the event loop going and, from a
 * timer, copies snapshots of the progress into a window. The two threads share progress, the
 * finished flag and failure. After the join the outcome is told on the calling thread: true, false
 * for a stop, or an exception.
 */
#include "windows/LongWork.h"

#include "builder/Errors.h"
#include "builder/ProgressTexts.h"
#include "platform/Application.h"
#include "platform/BusyCursor.h"
#include "platform/ProgressWindow.h"
#include "windows/Words.h"

#include <atomic>
#include <exception>
#include <thread>

namespace vernisel {
namespace {

// The window's lines from one snapshot of the progress, in the words the companion's
// terminal line uses too.
void ShowFigures(ProgressWindow& window, const ProgressSnapshot& s) {
    // Handled before the check of begun, so that a stop asked for early still shows.
    if (s.stopping) {
        window.SetOperation(OperationText(s, kRussianWords));
        window.SetCancelEnabled(false);
    }
    window.SetFraction(s.Permille());
    if (!s.begun) {
        return;
    }
    window.SetCount(CountText(s, kRussianWords));
    if (s.stage == WorkStage::Import) {
        window.SetItem(s.name);
        window.SetAmount(AmountText(s, kRussianWords));
    }
    window.SetTimeLeft(TimeLeftText(s, kRussianWords));
}

} // namespace

bool RunLongWork(WorkProgress& progress, WorkStage stage, const std::function<void()>& work) {
    const BusyCursor busy;
    progress.ClearStop();
    progress.Start(stage);
    const auto start = std::chrono::steady_clock::now();
    std::atomic<bool> finished{false};
    std::exception_ptr failure;

    std::jthread worker([&] {
        try {
            work();
        } catch (...) {
            // An exception leaving the thread's function would terminate the program, so it is
            // kept for the calling thread.
            failure = std::current_exception();
        }
        // Set before Wake, so that the woken loop finds it true and ends.
        finished = true;
        // The windows' thread waits for events.
        Application->Wake();
    });

    // Made now, shown once the work has lasted: the one window that takes input while
    // the work runs.
    ProgressWindow window;
    bool shown = false;
    window.SetCaption("Vernisel");
    window.SetOperation(OperationText(progress.Take(), kRussianWords));
    window.SetCancelText("Отмена");
    window.ShowItemLines(stage == WorkStage::Import);
    window.OnStopRequested = [&progress] { progress.RequestStop(); };

    Timer tick;
    tick.OnTimeout = [&] {
        // Checked at each 100 ms tick, so the window appears at the first tick once 500 ms have
        // passed.
        if (!shown && std::chrono::steady_clock::now() - start >= kProgressDelay) {
            shown = true;
            ShowFigures(window, progress.Take());
            window.Show();
        }
        if (shown) {
            ShowFigures(window, progress.Take());
        }
    };
    tick.Start(100);

    Application->RunWhile([&finished] { return !finished; }, &window);
    // Only after the join may failure be read, when the worker can no longer write it.
    worker.join();
    tick.Stop();
    if (shown) {
        window.Finish();
    }
    if (failure) {
        try {
            // An exception that matches neither handler passes on to the caller unchanged.
            std::rethrow_exception(failure);
        } catch (const WorkCancelled&) {
            return false;
        } catch (const ForeignLinkError& error) {
            throw BuildError(DescribeForeignLink(error.link(), false));
        }
    }
    return true;
}

} // namespace vernisel
