/*
 * Words the questions the collection window puts before it writes pages: one when the typed count
 * and the album's images differ, one when the disk lacks room. CountQuestion sets both numbers
 * side by side, asks FitOfCount which way they differ, names the affected range and ends by
 * offering the album's count; CountAnswers labels the choices.
 */
#include "windows/AlbumQuestions.h"

#include "builder/ProgressTexts.h"
#include "windows/Words.h"

namespace vernisel {
namespace {

std::string Images(std::uint64_t n) {
    return CountOf(n, "изображение", "изображения", "изображений");
}

// "Страница 36" or "Страницы с 36 по 40", to begin a sentence.
std::string Range(const char* one, const char* many, std::uint64_t first, std::uint64_t last) {
    if (first == last) {
        return std::string(one) + " " + std::to_string(first);
    }
    return std::string(many) + " с " + std::to_string(first) + " по " + std::to_string(last);
}

} // namespace

std::string CountQuestion(std::int32_t count, std::uint64_t images) {
    std::string text = "Количество фотографий — " + std::to_string(count) + ", а в альбоме ";
    if (images == 0) {
        text += "нет ни одного изображения";
    } else if (images == 1) {
        text += "1 изображение (1.jpg)";
    } else {
        text += Images(images) + " (от 1.jpg до " + std::to_string(images) + ".jpg)";
    }
    text += ".\n";
    // With count 40 and 35 images, pages 36 to 40 have no picture; with count 36 the range shrinks
    // to page 36 and the singular wording is taken.
    if (FitOfCount(count, images) == CountFit::MorePages) {
        const auto last = static_cast<std::uint64_t>(count);
        const bool one = images + 1 == last;
        text += Range("Страница", "Страницы", images + 1, last) +
                (one ? " будет без картинки: изображения с таким номером"
                     : " будут без картинки: изображений с такими номерами") +
                " в альбоме нет.";
    } else {
        // Count 40 with 45 images leaves out photographs 41 to 45. A zero or negative count leaves
        // out all of them, from 1, and is not cast, since a negative would turn into a huge
        // number.
        const std::uint64_t first = count > 0 ? static_cast<std::uint64_t>(count) + 1 : 1;
        const bool one = first == images;
        text += Range("Фотография", "Фотографии", first, images) +
                (one ? " не попадёт в цепочку страниц: страницы для неё не будет."
                     : " не попадут в цепочку страниц: страниц для них не будет.");
    }
    return text + "\n\nПоставить количество " + std::to_string(images) + "?";
}

// The order must match CountAnswer, whose values are indexes into this list.
std::vector<std::string> CountAnswers(std::int32_t count, std::uint64_t images) {
    return {"Поставить " + std::to_string(images), "Оставить " + std::to_string(count), "Отмена"};
}

std::string PagesRoomQuestion(const PagesRoom& room) {
    return NoRoomText("страниц альбома", "Нужно записать", room.needed, room.free,
                      "Начать запись всё равно? Она остановится на первой странице, для которой "
                      "не хватит места.");
}

} // namespace vernisel
