#pragma once

#include "builder/WorkProgress.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace vernisel {

// The words the progress texts are made of, in one language; "%1" and "%2" stand for
// the figures. The builder has none of its own: the progress window brings its Russian
// (windows/Words.h), the companion its translations. The units and the way amounts and
// times are rounded are the same in every language.
struct ProgressWords {
    std::string_view decimalMark;
    std::string_view groupMark; // between groups of three digits
    // Bytes, then steps of 1024 of them.
    std::array<std::string_view, 6> units;
    std::string_view importOperation;
    std::string_view startPageOperation;
    std::string_view pagesOperation;
    std::string_view stopping;
    std::string_view importCount;
    std::string_view startPageCount;
    std::string_view pagesCount;
    std::string_view copied;
    std::string_view copiedOf;
    std::string_view secondsLeft;
    std::string_view minutesLeft;
    std::string_view hoursLeft;
    std::string_view hoursMinutesLeft;
};

// A count with its digits in groups of three, the words' group mark between: "1,234,567".
std::string CountNumberText(std::uint64_t n, const ProgressWords& words);

// An amount of bytes: "512 B", "1.5 KB", "100 MB". Bytes up to 999; above, the largest
// unit (1024 of the one below) that keeps the amount under a thousand, so that
// "1,023 MB" shows as "1.0 GB"; one decimal under 100.
std::string ByteAmountText(std::uint64_t bytes, const ProgressWords& words);

// The time left: "About 15 s left". Seconds in steps of five (at least five), from
// 55 s whole minutes rounded up, from an hour hours and minutes: the last digit would
// only flicker.
std::string TimeLeftText(std::chrono::seconds left, const ProgressWords& words);

// What the step does: "Copying images…", or "Stopping…" once a stop is asked.
std::string OperationText(const ProgressSnapshot& s, const ProgressWords& words);
// Items done of how many: "Files done: 1 of 4"; empty before the step has begun.
std::string CountText(const ProgressSnapshot& s, const ProgressWords& words);
// Bytes copied, of how many where that is known: "Copied: 3.0 MB of 16.0 MB". Only
// the import copies; empty for the other steps and before the import has begun.
std::string AmountText(const ProgressSnapshot& s, const ProgressWords& words);
// The time left once it can be told, else empty.
std::string TimeLeftText(const ProgressSnapshot& s, const ProgressWords& words);

} // namespace vernisel
