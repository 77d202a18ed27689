#include "windows/LongWork.h"

#include "platform/BusyCursor.h"
#include "platform/ProgressWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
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
        QString name;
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
            s.name = QString::fromUtf8(name_.data(), static_cast<qsizetype>(name_.size()));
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

// Keeps input away from the program's windows while the work runs: clicks, keys, the
// wheel and the close box reach only the progress window. Painting, the desktop's
// requests and timers go on as usual.
class InputBlocker final : public QObject {
public:
    InputBlocker() { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

    void Allow(QWidget* window) { allowed_ = window; }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (!IsInput(event->type())) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(target);
        if (widget == nullptr) {
            return false; // the window system's objects pass the event on to a widget
        }
        if (allowed_ != nullptr && (widget == allowed_ || allowed_->isAncestorOf(widget))) {
            return false;
        }
        event->ignore(); // a close that is ignored leaves the window open
        return true;
    }

private:
    static bool IsInput(QEvent::Type type) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Drop:
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }

    QPointer<QWidget> allowed_;
};

const QLocale& Russian() {
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

QString Number(std::uint64_t n) {
    return Russian().toString(static_cast<qulonglong>(n));
}

QString OperationText(WorkKind kind) {
    switch (kind) {
    case WorkKind::Import:
        return QStringLiteral("Копирование изображений…");
    case WorkKind::StartPage:
        return QStringLiteral("Создание стартовой страницы…");
    case WorkKind::ImagePages:
        break;
    }
    return QStringLiteral("Создание страниц…");
}

QString CountText(WorkKind kind, std::uint64_t done, std::uint64_t of) {
    QString format;
    switch (kind) {
    case WorkKind::Import:
        format = QStringLiteral("Обработано файлов: %1 из %2");
        break;
    case WorkKind::StartPage:
        format = QStringLiteral("Записано строк: %1 из %2");
        break;
    case WorkKind::ImagePages:
        format = QStringLiteral("Создано страниц: %1 из %2");
        break;
    }
    return format.arg(Number(done), Number(of));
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
        window.Operation->setText(QStringLiteral("Остановка…"));
        window.CancelButton->setEnabled(false);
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
    window.Count->setText(CountText(kind, s.done, s.items));
    if (kind == WorkKind::Import) {
        window.SetItem(s.name);
        window.Amount->setText(
            s.totalBytes > 0 ? QStringLiteral("Скопировано: %1 из %2")
                                   .arg(ByteAmountText(s.copied), ByteAmountText(s.totalBytes))
                             : QStringLiteral("Скопировано: %1").arg(ByteAmountText(s.copied)));
    }
    const auto left = Estimate(s, elapsed);
    window.TimeLeft->setText(left ? TimeLeftText(*left) : QString());
}

} // namespace

QString ByteAmountText(std::uint64_t bytes) {
    static const char* const kUnits[] = {"КБ", "МБ", "ГБ", "ТБ", "ПБ"};
    if (bytes < 1000) {
        return QStringLiteral("%1 Б").arg(bytes);
    }
    // Under a thousand of each unit, so that "1 023 МБ" shows as "1,0 ГБ".
    double amount = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    while (amount >= 999.5 && unit + 1 < std::size(kUnits)) {
        amount /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(Russian().toString(amount, 'f', amount < 99.95 ? 1 : 0),
                                       QString::fromUtf8(kUnits[unit]));
}

QString TimeLeftText(std::chrono::seconds left) {
    // Seconds in steps of five, then whole minutes rounded up: the last digit would
    // only flicker.
    if (left < std::chrono::seconds(55)) {
        const auto rounded = std::max<std::int64_t>(5, (left.count() + 4) / 5 * 5);
        return QStringLiteral("Осталось около %1 с").arg(rounded);
    }
    const auto minutes = (left.count() + 59) / 60;
    if (minutes < 60) {
        return QStringLiteral("Осталось около %1 мин").arg(minutes);
    }
    if (minutes % 60 == 0) {
        return QStringLiteral("Осталось около %1 ч").arg(minutes / 60);
    }
    return QStringLiteral("Осталось около %1 ч %2 мин").arg(minutes / 60).arg(minutes % 60);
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
    InputBlocker blocker;
    SharedProgress progress;
    QTimer tick;
    std::atomic<bool> finished{false};
    std::exception_ptr failure;
    QElapsedTimer clock;
    clock.start();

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
        // Wakes the windows' thread, which waits for events.
        QMetaObject::invokeMethod(
            &tick, [] {}, Qt::QueuedConnection);
    });

    std::unique_ptr<ProgressWindow> window;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const std::chrono::milliseconds elapsed(clock.elapsed());
        if (!window && elapsed >= kProgressDelay) {
            window = std::make_unique<ProgressWindow>();
            window->SetCaption(QStringLiteral("Vernisel"));
            window->Operation->setText(OperationText(kind));
            window->CancelButton->setText(QStringLiteral("Отмена"));
            if (kind != WorkKind::Import) {
                window->Item->hide();
                window->Amount->hide();
            }
            QObject::connect(window.get(), &ProgressWindow::StopRequested,
                             [&progress] { progress.RequestStop(); });
            blocker.Allow(window.get());
            if (QWidget* owner = QApplication::activeWindow()) {
                window->winId();
                window->windowHandle()->setTransientParent(owner->windowHandle());
            }
            ShowFigures(*window, kind, progress.Take(), progress.Stopping(), elapsed);
            window->Show();
            // The pointer may now rest on the stop button, which works.
            QApplication::changeOverrideCursor(QCursor(Qt::BusyCursor));
        }
        if (window) {
            ShowFigures(*window, kind, progress.Take(), progress.Stopping(), elapsed);
        }
    });
    tick.start();

    // Events are handled here rather than in a local event loop: a loop would return at
    // once when the program has been told to quit, and the windows would then freeze.
    while (!finished) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    worker.join();
    tick.stop();
    if (window) {
        window->Finish();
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
