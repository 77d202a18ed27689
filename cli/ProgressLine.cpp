#include "cli/ProgressLine.h"

#include "cli/System.h"

#include <cstdio>

namespace vernisel {
namespace {

using Clock = std::chrono::steady_clock;

// A terminal line redrawn more often than this only flickers.
constexpr auto kRedraw = std::chrono::milliseconds(100);
// Before this much work the pace says little about the time left.
constexpr auto kSettle = std::chrono::seconds(1);

void Put(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
}

} // namespace

std::string ByteSize(std::uint64_t bytes) {
    // The units are words of the user's language, and the decimal point is the
    // locale's ("1,5" under a Russian one).
    const char* const units[] = {cli::Translate("B"), cli::Translate("KiB"), cli::Translate("MiB"),
                                 cli::Translate("GiB"), cli::Translate("TiB")};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    char text[64];
    if (unit == 0) {
        std::snprintf(text, sizeof text, "%llu %s", static_cast<unsigned long long>(bytes),
                      units[0]);
    } else {
        std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    }
    return text;
}

namespace {

std::string Duration(double seconds) {
    const auto total = static_cast<unsigned long long>(seconds + 0.5);
    char text[32];
    if (total >= 3600) {
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", total / 3600, total / 60 % 60,
                      total % 60);
    } else {
        std::snprintf(text, sizeof text, "%llu:%02llu", total / 60, total % 60);
    }
    return text;
}

} // namespace

ProgressLine::ProgressLine(bool shown, const std::atomic<int>& stopSignal)
    : shown_(shown), stopSignal_(stopSignal) {}

void ProgressLine::Stage(std::string_view title, bool counted, std::uint64_t bytes) {
    title_ = title;
    counted_ = counted;
    items_ = done_ = bytesDone_ = 0;
    bytes_ = bytes;
    start_ = Clock::now();
}

void ProgressLine::Begin(std::uint64_t items, std::uint64_t bytes) {
    items_ = items;
    if (bytes != 0) {
        bytes_ = bytes;
    }
    Draw(true);
}

void ProgressLine::EndItem(std::uint64_t index) {
    done_ = index + 1;
    Draw(false);
}

void ProgressLine::Copied(std::uint64_t bytes) {
    bytesDone_ += bytes;
    Draw(false);
}

bool ProgressLine::StopRequested() {
    return stopSignal_.load() != 0;
}

void ProgressLine::Finish() {
    if (shown_ && drawn_) {
        Draw(true);
        Put("\n");
        drawn_ = false;
    }
    title_.clear();
}

void ProgressLine::Say(std::string_view message) {
    Clear();
    Put(message);
    Put("\n");
    Draw(true);
}

void ProgressLine::Clear() {
    if (shown_ && drawn_) {
        Put("\r\x1b[K");
        drawn_ = false;
    }
}

void ProgressLine::Draw(bool force) {
    if (!shown_ || title_.empty()) {
        return;
    }
    const auto now = Clock::now();
    if (!force && now - lastDraw_ < kRedraw) {
        return;
    }
    lastDraw_ = now;

    std::string line = title_;
    char part[160];
    if (counted_) {
        std::snprintf(part, sizeof part, cli::Translate(": %llu of %llu"),
                      static_cast<unsigned long long>(done_),
                      static_cast<unsigned long long>(items_));
        line += part;
    }
    if (bytes_ != 0) {
        std::snprintf(part, sizeof part, cli::Translate(", %s of %s"), ByteSize(bytesDone_).c_str(),
                      ByteSize(bytes_).c_str());
        line += part;
    } else if (bytesDone_ != 0) {
        line += ", " + ByteSize(bytesDone_);
    }
    // The pace of the bytes where the size of the whole is known, else of the items.
    const double fraction = bytes_ != 0   ? static_cast<double>(bytesDone_) / bytes_
                            : items_ != 0 ? static_cast<double>(done_) / items_
                                          : 0.0;
    const auto elapsed = now - start_;
    if (fraction > 0 && fraction < 1 && elapsed >= kSettle) {
        const double seconds = std::chrono::duration<double>(elapsed).count();
        std::snprintf(part, sizeof part, cli::Translate(", %s left"),
                      Duration(seconds * (1 - fraction) / fraction).c_str());
        line += part;
    }
    Put("\r");
    Put(line);
    Put("\x1b[K");
    drawn_ = true;
}

} // namespace vernisel
