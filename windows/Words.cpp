#include "windows/Words.h"

#include "builder/Errors.h"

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
    case CopyFailure::WriteFailed:
        break;
    }
    return "ошибка записи копии";
}

std::string ErrorWords(const std::exception& error) {
    std::string words = error.what();
    if (const auto* create = dynamic_cast<const CreateFileError*>(&error)) {
        switch (create->Reason()) {
        case CreateFileReason::TooManyOpenFiles:
            words += ": слишком много открытых файлов";
            break;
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

} // namespace vernisel
