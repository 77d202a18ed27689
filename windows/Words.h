#pragma once

#include "builder/ImageImport.h"
#include "builder/ProgressTexts.h"
#include "platform/Application.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace vernisel {

// The words of the progress window, for the builder's progress texts: "1,5 КБ",
// "Обработано файлов: 1 из 4", "Осталось около 15 с".
inline constexpr ProgressWords kRussianWords{
    .decimalMark = ",",
    .groupMark = "\u00A0",
    .units = {"Б", "КБ", "МБ", "ГБ", "ТБ", "ПБ"},
    .importOperation = "Копирование изображений…",
    .startPageOperation = "Создание стартовой страницы…",
    .pagesOperation = "Создание страниц…",
    .stopping = "Остановка…",
    .importCount = "Обработано файлов: %1 из %2",
    .startPageCount = "Записано строк: %1 из %2",
    .pagesCount = "Создано страниц: %1 из %2",
    .copied = "Скопировано: %1",
    .copiedOf = "Скопировано: %1 из %2",
    .secondsLeft = "Осталось около %1 с",
    .minutesLeft = "Осталось около %1 мин",
    .hoursLeft = "Осталось около %1 ч",
    .hoursMinutesLeft = "Осталось около %1 ч %2 мин",
};

// Why a listed file got no image, for a person: "файл менялся во время копирования".
std::string_view DescribeFailure(CopyFailure reason);

// The error display's words for an error: its message, and after it the reason that a
// builder error carries as data ("Cannot create file %s: слишком много открытых файлов").
std::string ErrorWords(const std::exception& error);

// The application's own messages and answers, in the windows' language.
TApplication::Words ApplicationWords();

// A chosen folder gone from the disk: the mark after its name in the folder list, and
// the words before its path in the list's tip.
inline constexpr std::string_view kMissingFolderMark = " (нет на диске)";
inline constexpr std::string_view kMissingFolderTip = "Этой папки больше нет на диске: ";

// Why the work stopped before a symbolic link of another user (ForeignLinkError, or the
// import's check, then saying that nothing was copied), naming it: "Ссылка «…»
// принадлежит другому пользователю…", and what to do.
std::string DescribeForeignLink(const std::string& link, bool import);

// A number and the word that goes after it, in the form Russian asks for that number:
// CountOf(21, "файл", "файла", "файлов") is "21 файл", 3 gives "3 файла", 12 "12 файлов".
std::string CountOf(std::uint64_t n, std::string_view one, std::string_view few,
                    std::string_view many);

// A question before work that may not fit on the collection's disk: what will not fit,
// what is needed and what is free, then what starting anyway does.
std::string NoRoomText(std::string_view what, std::string_view neededLabel, std::uint64_t needed,
                       std::uint64_t free, std::string_view anyway);

} // namespace vernisel
