#pragma once

#include "builder/WorkProgress.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace vernisel {

// The words the progress texts are made of, in one language; "%1" and "%2" stand for
// the figures. The defaults are the program's Russian, as the progress window shows
// them; the companion puts its translations in their place. The units and the way
// amounts and times are rounded are the same in every language.
struct ProgressWords {
    std::string_view decimalMark = ",";
    std::string_view groupMark = "\u00A0"; // between groups of three digits
    // Bytes, then steps of 1024 of them.
    std::array<std::string_view, 6> units{"Б", "КБ", "МБ", "ГБ", "ТБ", "ПБ"};
    std::string_view importOperation = "Копирование изображений…";
    std::string_view startPageOperation = "Создание стартовой страницы…";
    std::string_view pagesOperation = "Создание страниц…";
    std::string_view stopping = "Остановка…";
    std::string_view importCount = "Обработано файлов: %1 из %2";
    std::string_view startPageCount = "Записано строк: %1 из %2";
    std::string_view pagesCount = "Создано страниц: %1 из %2";
    std::string_view copied = "Скопировано: %1";
    std::string_view copiedOf = "Скопировано: %1 из %2";
    std::string_view secondsLeft = "Осталось около %1 с";
    std::string_view minutesLeft = "Осталось около %1 мин";
    std::string_view hoursLeft = "Осталось около %1 ч";
    std::string_view hoursMinutesLeft = "Осталось около %1 ч %2 мин";
};

inline constexpr ProgressWords kRussianWords{};

// A count with its digits in groups of three: "1 234 567".
std::string CountNumberText(std::uint64_t n, const ProgressWords& words = kRussianWords);

// An amount of bytes: "512 Б", "1,5 КБ", "100 МБ". Bytes up to 999; above, the largest
// unit (1024 of the one below) that keeps the amount under a thousand, so that
// "1 023 МБ" shows as "1,0 ГБ"; one decimal under 100.
std::string ByteAmountText(std::uint64_t bytes, const ProgressWords& words = kRussianWords);

// The time left: "Осталось около 15 с". Seconds in steps of five (at least five), from
// 55 s whole minutes rounded up, from an hour hours and minutes: the last digit would
// only flicker.
std::string TimeLeftText(std::chrono::seconds left, const ProgressWords& words = kRussianWords);

// What the step does: "Копирование изображений…", or "Остановка…" once a stop is asked.
std::string OperationText(const ProgressSnapshot& s, const ProgressWords& words = kRussianWords);
// Items done of how many: "Обработано файлов: 1 из 4"; empty before the step has begun.
std::string CountText(const ProgressSnapshot& s, const ProgressWords& words = kRussianWords);
// Bytes copied, of how many where that is known: "Скопировано: 3,0 МБ из 16,0 МБ". Only
// the import copies; empty for the other steps and before the import has begun.
std::string AmountText(const ProgressSnapshot& s, const ProgressWords& words = kRussianWords);
// The time left once it can be told, else empty.
std::string TimeLeftText(const ProgressSnapshot& s, const ProgressWords& words = kRussianWords);

} // namespace vernisel
