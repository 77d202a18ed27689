#include "windows/LongWork.h"

#include "platform/Application.h"
#include "platform/BusyCursor.h"
#include "platform/ProgressWindow.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <exception>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace vernisel {
namespace {

// What the work has told so far. The work's thread writes, the windows' thread reads a
// snapshot now and then; figures are single atomics, so a snapshot may mix two moments
// a few bytes apart, which a progress display does not mind.
class SharedProgress final : public WorkObserver {
public:
    struct Snapshot {
        bool begun = false;
        std::uint64_t items = 0;
        std::uint64_t done = 0;
        std::uint64_t copied = 0;      // bytes copied so far
        std::uint64_t totalBytes = 0;  // 0: not known
        std::uint64_t bytesBehind = 0; // of totalBytes: done or skipped
        std::string name;
    };

    void Begin(std::uint64_t items, std::uint64_t bytes) override {
        items_ = items;
        if (bytes > 0) {
            builderBytes_ = bytes;
        }
        begun_ = true;
    }
    void BeginItem(std::uint64_t index, std::string_view name) override {
        static_cast<void>(index);
        itemCopied_ = 0;
        if (!name.empty()) {
            const std::lock_guard lock(nameMutex_);
            name_.assign(name);
        }
    }
    void Copied(std::uint64_t bytes) override {
        copied_ += bytes;
        itemCopied_ += bytes;
    }
    void EndItem(std::uint64_t index) override {
        done_ = std::max(done_.load(), index + 1);
        itemCopied_ = 0;
    }
    bool StopRequested() override { return stop_; }

    void RequestStop() { stop_ = true; }
    bool Stopping() const { return stop_; }

    // From the sizes' thread: the item sizes, once all are known.
    void KnowSizes(std::vector<std::uint64_t> sizes) {
        std::vector<std::uint64_t> before(sizes.size() + 1, 0);
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            before[i + 1] = before[i] + sizes[i];
        }
        sizesBefore_ = std::move(before);
        sizesKnown_.store(true, std::memory_order_release);
    }

    Snapshot Take() const {
        Snapshot s;
        s.begun = begun_;
        s.items = items_;
        s.done = std::min(done_.load(), s.items);
        s.copied = copied_;
        if (sizesKnown_.load(std::memory_order_acquire) && sizesBefore_.size() == s.items + 1) {
            s.totalBytes = sizesBefore_.back();
            s.bytesBehind = std::min(sizesBefore_[s.done] + itemCopied_.load(), s.totalBytes);
        } else if (builderBytes_ > 0) {
            s.totalBytes = builderBytes_;
            s.bytesBehind = std::min(s.copied, s.totalBytes);
        }
        {
            const std::lock_guard lock(nameMutex_);
            s.name = name_;
        }
        return s;
    }

private:
    std::atomic<bool> begun_{false};
    std::atomic<std::uint64_t> items_{0};
    std::atomic<std::uint64_t> builderBytes_{0};
    std::atomic<std::uint64_t> done_{0};
    std::atomic<std::uint64_t> copied_{0};
    std::atomic<std::uint64_t> itemCopied_{0};
    std::atomic<bool> stop_{false};
    mutable std::mutex nameMutex_;
    std::string name_;
    std::atomic<bool> sizesKnown_{false};
    std::vector<std::uint64_t> sizesBefore_; // sizesBefore_[i]: bytes of the items before i
};

// A count as the progress window writes it, in Russian: the thousands apart by a
// no-break space ("15 800").
std::string Number(std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, "\u00A0");
    }
    return digits;
}

std::string OperationText(WorkKind kind) {
    switch (kind) {
    case WorkKind::Import:
        return "Копирование изображений…";
    case WorkKind::StartPage:
        return "Создание стартовой страницы…";
    case WorkKind::ImagePages:
        break;
    }
    return "Создание страниц…";
}

std::string CountText(WorkKind kind, std::uint64_t done, std::uint64_t of) {
    std::string text;
    switch (kind) {
    case WorkKind::Import:
        text = "Обработано файлов: ";
        break;
    case WorkKind::StartPage:
        text = "Записано строк: ";
        break;
    case WorkKind::ImagePages:
        text = "Создано страниц: ";
        break;
    }
    return text + Number(done) + " из " + Number(of);
}

// The time left by the pace so far, once there is a pace to go by.
std::optional<std::chrono::seconds> Estimate(const SharedProgress::Snapshot& s,
                                             std::chrono::milliseconds elapsed) {
    // The first seconds of a copy say little about its pace.
    constexpr std::chrono::seconds kSettle{2};
    if (elapsed < kSettle) {
        return std::nullopt;
    }
    double left = 0;
    if (s.totalBytes > 0) {
        // Bytes skipped (images already there) take no time: the pace is that of the
        // bytes really copied.
        if (s.copied == 0) {
            return std::nullopt;
        }
        const double perByte = static_cast<double>(elapsed.count()) / static_cast<double>(s.copied);
        left = perByte * static_cast<double>(s.totalBytes - s.bytesBehind);
    } else {
        if (s.done == 0) {
            return std::nullopt;
        }
        const double perItem = static_cast<double>(elapsed.count()) / static_cast<double>(s.done);
        left = perItem * static_cast<double>(s.items - s.done);
    }
    return std::chrono::seconds(static_cast<std::int64_t>(left / 1000.0 + 0.5));
}

void ShowFigures(ProgressWindow& window, WorkKind kind, const SharedProgress::Snapshot& s,
                 bool stopping, std::chrono::milliseconds elapsed) {
    if (stopping) {
        window.SetOperation("Остановка…");
        window.SetCancelEnabled(false);
    }
    if (!s.begun) {
        window.SetFraction(-1);
        return;
    }
    if (s.totalBytes > 0) {
        window.SetFraction(static_cast<int>(1000.0 * static_cast<double>(s.bytesBehind) /
                                            static_cast<double>(s.totalBytes)));
    } else if (s.items > 0) {
        window.SetFraction(static_cast<int>(1000 * s.done / s.items));
    } else {
        window.SetFraction(0);
    }
    window.SetCount(CountText(kind, s.done, s.items));
    if (kind == WorkKind::Import) {
        window.SetItem(s.name);
        window.SetAmount(s.totalBytes > 0 ? "Скопировано: " + ByteAmountText(s.copied) + " из " +
                                                ByteAmountText(s.totalBytes)
                                          : "Скопировано: " + ByteAmountText(s.copied));
    }
    const auto left = Estimate(s, elapsed);
    window.SetTimeLeft(left ? TimeLeftText(*left) : std::string());
}

// A positive amount with so many decimals and the decimal comma, a half rounded up
// ("12,25" gives "12,3", "100,5" gives "101"), as the progress window has always
// written it. Sixty decimals hold the whole binary value of an amount under a thousand
// and above a half, so a half is seen as exactly that.
std::string RoundedText(double amount, int decimals) {
    char digits[128];
    const auto written =
        std::to_chars(std::begin(digits), std::end(digits), amount, std::chars_format::fixed, 60);
    const std::string exact(std::begin(digits), written.ptr);
    const std::size_t point = exact.find('.');
    const std::size_t cut = point + 1 + static_cast<std::size_t>(decimals);
    std::string text = exact.substr(0, decimals > 0 ? cut : point);
    if (cut < exact.size() && exact[cut] >= '5') {
        std::size_t at = text.size();
        for (;;) {
            if (at == 0) {
                text.insert(text.begin(), '1');
                break;
            }
            --at;
            if (text[at] == '.') {
                continue;
            }
            if (text[at] != '9') {
                ++text[at];
                break;
            }
            text[at] = '0';
        }
    }
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

} // namespace

std::string ByteAmountText(std::uint64_t bytes) {
    static const char* const kUnits[] = {"КБ", "МБ", "ГБ", "ТБ", "ПБ"};
    if (bytes < 1000) {
        return std::to_string(bytes) + " Б";
    }
    // Under a thousand of each unit, so that "1 023 МБ" shows as "1,0 ГБ".
    double amount = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    while (amount >= 999.5 && unit + 1 < std::size(kUnits)) {
        amount /= 1024;
        ++unit;
    }
    // One decimal under a hundred, with the Russian decimal comma; under a thousand
    // there are no thousands to set apart.
    const std::string text = RoundedText(amount, amount < 99.95 ? 1 : 0);
    return text + " " + kUnits[unit];
}

std::string TimeLeftText(std::chrono::seconds left) {
    // Seconds in steps of five, then whole minutes rounded up: the last digit would
    // only flicker.
    if (left < std::chrono::seconds(55)) {
        const auto rounded = std::max<std::int64_t>(5, (left.count() + 4) / 5 * 5);
        return "Осталось около " + std::to_string(rounded) + " с";
    }
    const auto minutes = (left.count() + 59) / 60;
    if (minutes < 60) {
        return "Осталось около " + std::to_string(minutes) + " мин";
    }
    if (minutes % 60 == 0) {
        return "Осталось около " + std::to_string(minutes / 60) + " ч";
    }
    return "Осталось около " + std::to_string(minutes / 60) + " ч " + std::to_string(minutes % 60) +
           " мин";
}

ItemSizes SourceFileSizes(const std::string& folder, const std::vector<std::string>& names) {
    return [&folder, &names](std::stop_token stop) {
        std::vector<std::uint64_t> sizes;
        sizes.reserve(names.size());
        // Names are UTF-8 on Windows, where a path made from a narrow string would read
        // them in the ANSI code page; elsewhere char8_t leaves the bytes as they are.
        const auto fsName = [](const std::string& text) {
            return std::filesystem::path(std::u8string(text.begin(), text.end()));
        };
        const std::filesystem::path base = fsName(folder);
        for (const std::string& name : names) {
            if (stop.stop_requested()) {
                return std::vector<std::uint64_t>{};
            }
            std::error_code error;
            const auto size = std::filesystem::file_size(base / fsName(name), error);
            sizes.push_back(error ? 0 : static_cast<std::uint64_t>(size));
        }
        return sizes;
    };
}

bool RunLongWork(WorkKind kind, const std::function<void(WorkObserver&)>& work,
                 const ItemSizes& sizes) {
    const BusyCursor busy;
    SharedProgress progress;
    std::atomic<bool> finished{false};
    std::exception_ptr failure;
    const auto start = std::chrono::steady_clock::now();

    std::jthread sizer;
    if (sizes) {
        sizer = std::jthread([&](std::stop_token stop) {
            std::vector<std::uint64_t> found = sizes(stop);
            if (!stop.stop_requested()) {
                progress.KnowSizes(std::move(found));
            }
        });
    }
    std::jthread worker([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        // The windows' thread waits for events.
        Application->Wake();
    });

    // Made now, shown once the work has lasted: the one window that takes input while
    // the work runs.
    ProgressWindow window;
    bool shown = false;
    window.SetCaption("Vernisel");
    window.SetOperation(OperationText(kind));
    window.SetCancelText("Отмена");
    window.ShowItemLines(kind == WorkKind::Import);
    window.OnStopRequested = [&progress] { progress.RequestStop(); };

    Timer tick;
    tick.OnTimeout = [&] {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        if (!shown && elapsed >= kProgressDelay) {
            shown = true;
            ShowFigures(window, kind, progress.Take(), progress.Stopping(), elapsed);
            window.Show();
        }
        if (shown) {
            ShowFigures(window, kind, progress.Take(), progress.Stopping(), elapsed);
        }
    };
    tick.Start(100);

    Application->RunWhile([&finished] { return !finished; }, &window);
    worker.join();
    tick.Stop();
    if (shown) {
        window.Finish();
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const WorkCancelled&) {
            return false;
        }
    }
    return true;
}

} // namespace vernisel
