/*
 * Turns failure reasons, exceptions, counts and byte amounts into the Russian text shown to the
 * user. The functions share no mutable state and only build text, so no order of calls is needed.
 * Fixed phrases come back as views of string literals, composed ones as new strings.
 */
#include "windows/Words.h"

#include "builder/Errors.h"
#include "builder/Paths.h"

namespace vernisel {

std::string_view DescribeFailure(CopyFailure reason) {
    switch (reason) {
    case CopyFailure::Unreadable:
        return "файл не читается";
    case CopyFailure::Vanished:
        return "файл исчез из папки";
    case CopyFailure::Changed:
        return "файл менялся во время копирования";
    case CopyFailure::DiskFull:
        return "на диске коллекции нет места";
    case CopyFailure::NoRoomForName:
        return "не удалось создать файл в папке изображений";
    case CopyFailure::NoImagesFolder:
        return "не удалось открыть папку изображений";
    case CopyFailure::TooManyOpenFiles:
        return "слишком много открытых файлов";
    // Shares the general wording after the switch, which also keeps a value outside the
    // enumerators from running off the end.
    case CopyFailure::WriteFailed:
        break;
    }
    return "ошибка записи копии";
}

std::string ErrorWords(const std::exception& error) {
    // Tested first because its text replaces what() entirely; false leaves out the claim that
    // nothing was copied, which only the import's check can make.
    if (const auto* link = dynamic_cast<const ForeignLinkError*>(&error)) {
        return DescribeForeignLink(link->link(), false);
    }
    std::string words = error.what();
    if (const auto* create = dynamic_cast<const CreateFileError*>(&error)) {
        switch (create->Reason()) {
        case CreateFileReason::TooManyOpenFiles:
            words += ": слишком много открытых файлов";
            break;
        // Nothing is appended, so the message stands as what() gave it.
        case CreateFileReason::Unstated:
            break;
        }
    }
    return words;
}

TApplication::Words ApplicationWords() {
    return {
        .helpNotFound = "Файл справки не найден. Он искался здесь:",
        .helpNotOpened = "Не удалось открыть справку: нет программы, которая показала бы её.\n"
                         "Откройте этот файл в браузере:",
        .yes = "Да",
        .no = "Нет",
    };
}

std::string DescribeForeignLink(const std::string& link, bool import) {
    return "Ссылка «" + PrintableName(link) +
           "» принадлежит другому пользователю, и программа по ней не идёт: через неё ничего не "
           "записано." +
           (import ? " Ничего не скопировано." : "") +
           "\nЗамените ссылку своей папкой или файлом либо выберите для коллекции другую папку.";
}

std::string CountOf(std::uint64_t n, std::string_view one, std::string_view few,
                    std::string_view many) {
    // Two remainders are needed because 11 to 14 break the last-digit rule: 22 gives few, but 112
    // ends in 2 with lastTwo 12 and keeps many, as does 0.
    const std::uint64_t lastTwo = n % 100;
    const std::uint64_t last = n % 10;
    std::string_view word = many;
    if (last == 1 && lastTwo != 11) {
        word = one;
    } else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) {
        word = few;
    }
    return std::to_string(n) + " " + std::string(word);
}

std::string NoRoomText(std::string_view what, std::string_view neededLabel, std::uint64_t needed,
                       std::uint64_t free, std::string_view anyway) {
    // The caller's phrase must fit grammatically after "для"; views are copied into strings
    // because operator+ does not join them.
    return "На диске коллекции не хватит места для " + std::string(what) + ".\n" +
           std::string(neededLabel) + ": " + ByteAmountText(needed, kRussianWords) +
           "\nСвободно на диске: " + ByteAmountText(free, kRussianWords) + "\n\n" +
           std::string(anyway);
}

} // namespace vernisel
