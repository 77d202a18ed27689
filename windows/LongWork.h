#pragma once

#include "builder/Progress.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace vernisel {

// The three long pieces of work a handler can start; each has its texts in the
// progress window.
enum class WorkKind { Import, StartPage, ImagePages };

// Work that ends before this shows no progress window at all.
inline constexpr std::chrono::milliseconds kProgressDelay{500};

// The sizes of the work's items in bytes, in item order, found while the work runs
// (for the time left of an import); gives up early when asked to stop.
using ItemSizes = std::function<std::vector<std::uint64_t>(std::stop_token)>;

// Runs a builder call that takes an observer on a thread of its own, while this thread
// goes on serving the windows: they repaint and answer the desktop, but take no input
// (one handler's work at a time); once the work has lasted kProgressDelay a progress
// window shows how far it has got and lets the user stop it. Returns when the work has
// ended. An error the work raises is raised here again, on this thread, so it reaches
// the error display as before; WorkCancelled (the user stopped it) is not an error and
// makes the call return false. Returns true when the work returned by itself.
// A thread of its own rather than events handled between the slices of a copy: one
// read from a slow or failing disk can block for seconds, and the windows must not
// wait for it.
bool RunLongWork(WorkKind kind, const std::function<void(WorkObserver&)>& work,
                 const ItemSizes& sizes = {});

// The sizes of the listed files of a source folder, for RunLongWork; a file that cannot
// be looked at counts 0. Keeps references to its arguments.
ItemSizes SourceFileSizes(const std::string& folder, const std::vector<std::string>& names);

// An amount of bytes as the progress window writes it: "512 Б", "1,5 ГБ".
std::string ByteAmountText(std::uint64_t bytes);
// The time left as the progress window writes it: "Осталось около 3 мин".
std::string TimeLeftText(std::chrono::seconds left);

} // namespace vernisel
