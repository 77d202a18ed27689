/*
 * Turns a progress snapshot into the short texts that show how far the work has got. The snapshot
 * functions choose a phrase from the caller's words by stage and flags, the number functions round
 * and group the figures, and Fill sets them into phrases that have a place for them. Nothing is
 * kept between calls, so each result depends on the arguments alone and owns its text.
 */
#include "builder/ProgressTexts.h"

#include <algorithm>
#include <charconv>

namespace vernisel {
namespace {

// The format with "%1" and "%2" replaced by first and second.
std::string Fill(std::string_view format, std::string_view first, std::string_view second = {}) {
    std::string text;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // One pass over the format: a "%1" within an inserted figure is not replaced again, and a
        // "%" before anything else stays as it is.
        if (format[i] == '%' && i + 1 < format.size() &&
            (format[i + 1] == '1' || format[i + 1] == '2')) {
            text += format[i + 1] == '1' ? first : second;
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

std::string Plain(std::uint64_t n) {
    // The largest 64-bit value has 20 digits. to_chars writes no terminator, so the end pointer
    // gives the length.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    return std::string(digits, end);
}

// A positive amount in fixed notation with so many decimals, a half rounded up
// ("12.25" gives "12.3", "100.5" gives "101"), as the progress window has always
// written it. Sixty decimals hold the whole binary value of an amount of a few
// thousand, so a half is seen as exactly that.
std::string RoundedHalfUp(double amount, int decimals) {
    char digits[128];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, amount, std::chars_format::fixed, 60).ptr;
    const std::string_view exact(digits, static_cast<std::size_t>(end - digits));
    const std::size_t point = exact.find('.');
    // The first digit dropped, even with no decimals; it alone decides the rounding. For "1.75"
    // and one decimal, point is 1 and cut is 3: the '5' there turns "1.7" into "1.8".
    const std::size_t cut = point + 1 + static_cast<std::size_t>(decimals);
    std::string text(exact.substr(0, decimals > 0 ? cut : point));
    if (cut < exact.size() && exact[cut] >= '5') {
        std::size_t at = text.size();
        for (;;) {
            // The carry ran through every digit, so the number grows by one: 9.96 is cut to "9.9",
            // becomes "0.0" and ends as "10.0".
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
    return text;
}

} // namespace

std::string CountNumberText(std::uint64_t n, const ProgressWords& words) {
    const std::string digits = Plain(n);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Counts the digits still to come, so groups form from the right: of 1234567 the marks
        // fall before the 2 and the 5. i > 0 keeps 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += words.groupMark;
        }
        text += digits[i];
    }
    return text;
}

std::string ByteAmountText(std::uint64_t bytes, const ProgressWords& words) {
    if (bytes < 1000) {
        return Plain(bytes) + " " + std::string(words.units[0]);
    }
    double amount = static_cast<double>(bytes) / 1024;
    std::size_t unit = 1;
    // From 999.5 on, rounding to a whole number would show 1000. So 1,023,488 bytes, exactly 999.5
    // of the first step, become 0.976 of the next and show as 1.0.
    while (amount >= 999.5 && unit + 1 < words.units.size()) {
        amount /= 1024;
        ++unit;
    }
    // From 99.95 one decimal would round to "100.0", so the decimal is dropped there.
    const std::string text = RoundedHalfUp(amount, amount < 99.95 ? 1 : 0);
    // Only the last unit reaches a thousand: its whole part in groups, as a count.
    const std::size_t point = std::min(text.find('.'), text.size());
    std::string grouped;
    std::uint64_t whole = 0;
    std::from_chars(text.data(), text.data() + point, whole);
    grouped = CountNumberText(whole, words);
    if (point < text.size()) {
        grouped.append(words.decimalMark).append(text.substr(point + 1));
    }
    return grouped + " " + std::string(words.units[unit]);
}

std::string TimeLeftText(std::chrono::seconds left, const ProgressWords& words) {
    if (left < std::chrono::seconds(55)) {
        // Rounds up to a multiple of five: 11 gives 15, 54 gives 55. Zero or a negative time gives
        // 5.
        const auto rounded = std::max<std::int64_t>(5, (left.count() + 4) / 5 * 5);
        return Fill(words.secondsLeft, Plain(static_cast<std::uint64_t>(rounded)));
    }
    // Rounded up before the hour is tested: 3541 s make 60 minutes and so read as one hour, not as
    // 60 minutes.
    const auto minutes = static_cast<std::uint64_t>((left.count() + 59) / 60);
    if (minutes < 60) {
        return Fill(words.minutesLeft, Plain(minutes));
    }
    if (minutes % 60 == 0) {
        return Fill(words.hoursLeft, Plain(minutes / 60));
    }
    return Fill(words.hoursMinutesLeft, Plain(minutes / 60), Plain(minutes % 60));
}

std::string OperationText(const ProgressSnapshot& s, const ProgressWords& words) {
    // A requested stop outranks the stage, whichever step is running.
    if (s.stopping) {
        return std::string(words.stopping);
    }
    switch (s.stage) {
    case WorkStage::Import:
        return std::string(words.importOperation);
    case WorkStage::StartPage:
        return std::string(words.startPageOperation);
    case WorkStage::ImagePages:
        break;
    }
    return std::string(words.pagesOperation);
}

std::string CountText(const ProgressSnapshot& s, const ProgressWords& words) {
    if (!s.begun) {
        return {};
    }
    std::string_view format = words.pagesCount;
    if (s.stage == WorkStage::Import) {
        format = words.importCount;
    } else if (s.stage == WorkStage::StartPage) {
        format = words.startPageCount;
    }
    return Fill(format, CountNumberText(s.done, words), CountNumberText(s.items, words));
}

std::string AmountText(const ProgressSnapshot& s, const ProgressWords& words) {
    if (s.stage != WorkStage::Import || !s.begun) {
        return {};
    }
    // Of a known whole, the images already there count as copied: the amount reaches
    // the whole when the import ends.
    return s.totalBytes > 0 ? Fill(words.copiedOf, ByteAmountText(s.bytesDone, words),
                                   ByteAmountText(s.totalBytes, words))
                            : Fill(words.copied, ByteAmountText(s.copied, words));
}

std::string TimeLeftText(const ProgressSnapshot& s, const ProgressWords& words) {
    // timeLeft is read only once it is known to be set.
    return s.timeLeft ? TimeLeftText(*s.timeLeft, words) : std::string();
}

} // namespace vernisel
