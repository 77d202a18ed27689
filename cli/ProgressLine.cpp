#include "cli/ProgressLine.h"

#include "cli/System.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <utility>

namespace vernisel {
namespace {

// A terminal line redrawn more often than this only flickers.
constexpr auto kRedraw = std::chrono::milliseconds(100);

// The characters of UTF-8 text, as a console lays them out: one column each.
std::size_t Characters(std::string_view utf8) {
    std::size_t n = 0;
    for (const char c : utf8) {
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80)
            ++n;
    }
    return n;
}

} // namespace

ProgressWords CompanionWords() {
    ProgressWords words;
    // The locale's marks: "1,5" and "1 234" (with a narrow no-break space) under a
    // Russian one, "1.5" and "1234" where the locale has no group separator (C, and
    // Windows, where nothing sets the locale). Digits are grouped by three whatever the
    // locale's grouping. localeconv's strings stay valid until the locale changes,
    // which the companion does only before this.
    const lconv* numbers = std::localeconv();
    words.decimalMark = numbers->decimal_point;
    words.groupMark = numbers->thousands_sep;
    const auto Tr = [](const char* english) { return std::string_view(cli::Translate(english)); };
    words.units = {Tr("B"), Tr("KB"), Tr("MB"), Tr("GB"), Tr("TB"), Tr("PB")};
    words.importOperation = Tr("Copying images…");
    words.startPageOperation = Tr("Writing the start page…");
    words.pagesOperation = Tr("Writing pages…");
    words.stopping = Tr("Stopping…");
    words.importCount = Tr("Files done: %1 of %2");
    words.startPageCount = Tr("Lines written: %1 of %2");
    words.pagesCount = Tr("Pages written: %1 of %2");
    words.copied = Tr("Copied: %1");
    words.copiedOf = Tr("Copied: %1 of %2");
    words.secondsLeft = Tr("About %1 s left");
    words.minutesLeft = Tr("About %1 min left");
    words.hoursLeft = Tr("About %1 h left");
    words.hoursMinutesLeft = Tr("About %1 h %2 min left");
    return words;
}

ProgressLine::ProgressLine(bool shown, const std::atomic<int>& stopSignal, bool escapes,
                           std::function<void(std::string_view)> write)
    : shown_(shown), stopSignal_(stopSignal), escapes_(escapes), write_(std::move(write)),
      words_(CompanionWords()) {}

void ProgressLine::Put(std::string_view text) const {
    write_(text);
}

void ProgressLine::Start(WorkStage stage, std::vector<std::uint64_t> itemSizes,
                         Clock::time_point now) {
    Finish();
    WorkProgress::Start(stage, std::move(itemSizes), now);
    started_ = true;
    Draw(true);
}

void ProgressLine::Begin(std::uint64_t items, std::uint64_t bytes) {
    WorkProgress::Begin(items, bytes);
    Draw(true);
}

void ProgressLine::EndItem(std::uint64_t index) {
    WorkProgress::EndItem(index);
    Draw(false);
}

void ProgressLine::Copied(std::uint64_t bytes) {
    WorkProgress::Copied(bytes);
    Draw(false);
}

bool ProgressLine::StopRequested() {
    return stopSignal_.load() != 0 || WorkProgress::StopRequested();
}

void ProgressLine::Finish() {
    if (shown_ && drawn_) {
        Draw(true);
        Put("\n");
        drawn_ = false;
    }
    started_ = false;
}

void ProgressLine::Drop() {
    Clear();
    started_ = false;
}

void ProgressLine::Say(std::string_view message) {
    Clear();
    Put(message);
    Put("\n");
    Draw(true);
}

void ProgressLine::Clear() {
    if (shown_ && drawn_) {
        if (escapes_) {
            Put("\r\x1b[K");
        } else {
            Put("\r");
            Put(std::string(width_, ' '));
            Put("\r");
        }
        width_ = 0;
        drawn_ = false;
    }
}

void ProgressLine::Draw(bool force) {
    if (!shown_ || !started_) {
        return;
    }
    const auto now = Clock::now();
    if (!force && now - lastDraw_ < kRedraw) {
        return;
    }
    lastDraw_ = now;

    // The progress window's lines, one sentence after another.
    const ProgressSnapshot s = Take(now);
    std::string line = OperationText(s, words_);
    const char* separator = " ";
    for (const std::string& part :
         {CountText(s, words_), AmountText(s, words_), TimeLeftText(s, words_)}) {
        if (!part.empty()) {
            line.append(separator).append(part);
            separator = ". ";
        }
    }
    // The rest of a longer line drawn before is cleared, or covered with blanks.
    const std::size_t width = Characters(line);
    if (escapes_)
        line.append("\x1b[K");
    else if (drawn_ && width < width_)
        line.append(width_ - width, ' ');
    Put("\r");
    Put(line);
    width_ = drawn_ ? std::max(width, width_) : width;
    drawn_ = true;
}

} // namespace vernisel
