#include "windows/Words.h"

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

} // namespace vernisel
