#include "builder/WorkProgress.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vernisel {

int ProgressSnapshot::Permille() const {
    if (!begun) {
        return -1;
    }
    if (totalBytes > 0) {
        return static_cast<int>(1000.0 * static_cast<double>(bytesDone) /
                                static_cast<double>(totalBytes));
    }
    return items > 0 ? static_cast<int>(1000 * done / items) : 0;
}

namespace {

// sizesBefore[i]: the bytes of the items before item i; one more entry than sizes.
// Made in the room of sizes, which a folder of a million files would otherwise need
// twice.
std::vector<std::uint64_t> SizesBefore(std::vector<std::uint64_t> sizes) {
    if (sizes.empty()) {
        return {};
    }
    std::uint64_t sum = 0;
    for (std::uint64_t& size : sizes) {
        sum += std::exchange(size, sum);
    }
    sizes.push_back(sum);
    return sizes;
}

} // namespace

void WorkProgress::Start(WorkStage stage, std::vector<std::uint64_t> itemSizes,
                         Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    stage_ = stage;
    start_ = now;
    sizesBefore_ = SizesBefore(std::move(itemSizes));
    name_.clear();
    begun_ = false;
    items_ = 0;
    builderBytes_ = 0;
    done_ = 0;
    copied_ = 0;
    itemCopied_ = 0;
}

void WorkProgress::Begin(std::uint64_t items, std::uint64_t bytes) {
    items_ = items;
    if (bytes > 0) {
        builderBytes_ = bytes;
    }
    begun_ = true;
}

void WorkProgress::BeginItem(std::uint64_t index, std::string_view name) {
    static_cast<void>(index);
    itemCopied_ = 0;
    if (!name.empty()) {
        const std::lock_guard lock(mutex_);
        name_.assign(name);
    }
}

void WorkProgress::Copied(std::uint64_t bytes) {
    copied_ += bytes;
    itemCopied_ += bytes;
}

void WorkProgress::EndItem(std::uint64_t index) {
    // An item's bytes count once: from here on through the sizes of the items done.
    itemCopied_ = 0;
    done_ = std::max(done_.load(), index + 1);
}

ProgressSnapshot WorkProgress::Take(Clock::time_point now) const {
    ProgressSnapshot s;
    s.begun = begun_;
    s.items = items_;
    s.done = std::min(done_.load(), s.items);
    s.copied = copied_;
    s.stopping = stop_;
    {
        const std::lock_guard lock(mutex_);
        s.stage = stage_;
        s.name = name_;
        s.elapsed = std::max(std::chrono::milliseconds(0),
                             std::chrono::duration_cast<std::chrono::milliseconds>(now - start_));
        // The sizes stand for these items only once they are known for every one of them.
        if (sizesBefore_.size() == s.items + 1 && sizesBefore_.back() > 0) {
            s.totalBytes = sizesBefore_.back();
            s.bytesDone = std::min(sizesBefore_[s.done] + itemCopied_.load(), s.totalBytes);
        } else if (builderBytes_ > 0) {
            s.totalBytes = builderBytes_;
            s.bytesDone = std::min(s.copied, s.totalBytes);
        }
    }
    if (!s.begun || s.elapsed < kProgressSettle) {
        return s;
    }
    const double seconds = std::chrono::duration<double>(s.elapsed).count();
    // Items skipped (images already there) take no time: the pace is that of the bytes
    // really copied. Without sizes, that of the items.
    double left = 0;
    if (s.totalBytes > 0) {
        if (s.copied == 0) {
            return s;
        }
        s.rate = static_cast<double>(s.copied) / seconds;
        left = static_cast<double>(s.totalBytes - s.bytesDone);
    } else {
        if (s.done == 0) {
            return s;
        }
        s.rate = static_cast<double>(s.done) / seconds;
        left = static_cast<double>(s.items - s.done);
    }
    if (left > 0) {
        s.timeLeft = std::chrono::seconds(std::llround(left / *s.rate));
    }
    return s;
}

} // namespace vernisel
