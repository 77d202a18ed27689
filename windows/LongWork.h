#pragma once

#include "builder/WorkProgress.h"

#include <chrono>
#include <functional>

namespace vernisel {

// Work that ends before this shows no progress window at all.
inline constexpr std::chrono::milliseconds kProgressDelay{500};

// Runs one long step (an album sequence's step, or a builder call on progress) on a
// thread of its own, while this thread goes on serving the windows: they repaint and
// answer the desktop, but take no input (one handler's work at a time); once the work
// has lasted kProgressDelay a progress window draws progress as it goes and lets the
// user stop it (progress.RequestStop). The step is started in progress before the work
// begins, so that the window has its texts from the first moment; the work may start
// it again with its item sizes. Returns when the work has ended. An error the work
// raises is raised here again, on this thread, so it reaches the error display as
// before; WorkCancelled (the user stopped it) is not an error and makes the call
// return false. Returns true when the work returned by itself.
// A thread of its own rather than events handled between the slices of a copy: one
// read from a slow or failing disk can block for seconds, and the windows must not
// wait for it.
bool RunLongWork(WorkProgress& progress, WorkStage stage, const std::function<void()>& work);

} // namespace vernisel
