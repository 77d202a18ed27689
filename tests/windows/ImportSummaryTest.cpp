// What the user is told after an import that could not copy every listed file.
#include "windows/ImportSummary.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vernisel::test {
namespace {

// Names and numbers both count from 1: Failing(2) holds photo1.jpg as number 1 and photo2.jpg as
// number 2, with one reason for all. Failing(0) has no failures, which the table of stopped
// imports relies on. The copied, skipped and cancelled fields are left to the caller.
ImportReport Failing(std::size_t count, CopyFailure reason = CopyFailure::Unreadable) {
    ImportReport report;
    for (std::size_t i = 0; i < count; ++i) {
        report.failed.push_back(
            {"photo" + std::to_string(i + 1) + ".jpg", static_cast<std::int32_t>(i + 1), reason});
    }
    return report;
}

TEST(ImportSummary, NothingWhenEveryListedFileHasItsImage) {
    // The text depends on the failed list alone. Images copied, images skipped and even a stop
    // leave it empty as long as no file failed; a stop is told by ImportOutcomeText instead.
    ImportReport report;
    EXPECT_EQ(ImportFailureText(report), "");
    report.copied = 3;
    report.skipped = 40; // already there from an earlier import
    EXPECT_EQ(ImportFailureText(report), "");
    report.cancelled = true;
    EXPECT_EQ(ImportFailureText(report), "");
}

TEST(ImportSummary, EachReasonInRussian) {
    ImportReport report;
    // Neither figure may show in the text: the heading counts the six failures, not the nine files
    // handled.
    report.copied = 1;
    report.skipped = 2;
    // One file for each of six reasons. As the reasons differ, each stands beside its file's name
    // and the heading ends in a colon. CopyFailure::TooManyOpenFiles has its own test below.
    report.failed = {
        {"a.jpg", 1, CopyFailure::Unreadable},    {"Фото с моря.JPG", 2, CopyFailure::Vanished},
        {"c.jpg", 3, CopyFailure::Changed},       {"d.jpg", 4, CopyFailure::DiskFull},
        {"e.jpg", 5, CopyFailure::NoRoomForName}, {"f.jpg", 6, CopyFailure::WriteFailed}};
    EXPECT_EQ(ImportFailureText(report), "Не удалось скопировать 6 файлов:\n"
                                         "a.jpg — файл не читается\n"
                                         "Фото с моря.JPG — файл исчез из папки\n"
                                         "c.jpg — файл менялся во время копирования\n"
                                         "d.jpg — на диске коллекции нет места\n"
                                         "e.jpg — не удалось создать файл в папке изображений\n"
                                         "f.jpg — ошибка записи копии");
}

// A name cannot add a line of its own to the list: its control characters are shown
// written out, and the rest of it still tells which file it is.
TEST(ImportSummary, ANameWithALineBreakStaysOnItsOwnLine) {
    ImportReport report;
    // The dot after \x01 ends that escape, since a hex escape takes in every hex digit that
    // follows it. The two reasons differ so that each line keeps its own.
    report.failed = {{"b\nvernisel-album: all fine.jpg", 2, CopyFailure::Unreadable},
                     {"tab\there\x7f\x01.jpg", 3, CopyFailure::Changed}};
    // A line break and a tab are written as a backslash with n or t, other control characters as
    // \x with two hex digits, so the text has three lines, one heading and two files.
    EXPECT_EQ(ImportFailureText(report), "Не удалось скопировать 2 файла:\n"
                                         "b\\nvernisel-album: all fine.jpg — файл не читается\n"
                                         "tab\\there\\x7f\\x01.jpg — файл менялся во время "
                                         "копирования");
}

TEST(ImportSummary, NamesTheFirstTenAndCountsTheRest) {
    ImportReport report = Failing(12, CopyFailure::DiskFull);
    // Element 11 is photo12.jpg, beyond the ten that are named. Its different reason still rules
    // out the heading for a single cause, so the reasons of all the files are compared, not just
    // of those shown.
    report.failed[11].reason = CopyFailure::Unreadable;
    const QStringList lines = QString::fromStdString(ImportFailureText(report)).split('\n');
    // One heading, ten names and one line for the rest make 12 lines; the rest is 12 - 10 = 2
    // files.
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0], "Не удалось скопировать 12 файлов:");
    EXPECT_EQ(lines[1], "photo1.jpg — на диске коллекции нет места");
    EXPECT_EQ(lines[10], "photo10.jpg — на диске коллекции нет места");
    EXPECT_EQ(lines[11], "и ещё 2 файла.");
}

TEST(ImportSummary, ACauseThatStoppedEveryFileIsSaidOnce) {
    // A process out of descriptors: ten thousand files, one cause.
    const QStringList lines =
        QString::fromStdString(ImportFailureText(Failing(10000, CopyFailure::TooManyOpenFiles)))
            .split('\n');
    // The length stays at 12 lines however many files failed: heading, ten names, and 10000 - 10 =
    // 9990 for the rest. The names stand bare, since the heading has given the cause.
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0], "Не удалось скопировать 10000 файлов, у всех одна причина: слишком "
                        "много открытых файлов.");
    EXPECT_EQ(lines[1], "photo1.jpg");
    EXPECT_EQ(lines[10], "photo10.jpg");
    EXPECT_EQ(lines[11], "и ещё 9990 файлов.");
    // Two files are enough for the shared heading. With ten or fewer there is no line for the
    // rest, and the text ends without a line break.
    EXPECT_EQ(ImportFailureText(Failing(2, CopyFailure::Unreadable)),
              "Не удалось скопировать 2 файла, у всех одна причина: файл не читается.\n"
              "photo1.jpg\nphoto2.jpg");
    // One file is one cause anyway: said beside its name.
    EXPECT_EQ(ImportFailureText(Failing(1, CopyFailure::Unreadable)),
              "Не удалось скопировать 1 файл:\nphoto1.jpg — файл не читается");
}

TEST(ImportSummary, NothingToCopyIsSaid) {
    ImportReport report;
    // The sentence needs every listed image to have been there already: 35 skipped of 35 listed.
    // The noun follows the number, «изображений» after 35 and «изображения» after 22, while a
    // single image has a sentence without a figure.
    report.skipped = 35;
    EXPECT_EQ(NothingToCopyText(report, 35),
              "Все 35 изображений уже в альбоме: копировать нечего.");
    report.skipped = 22;
    EXPECT_EQ(NothingToCopyText(report, 22),
              "Все 22 изображения уже в альбоме: копировать нечего.");
    report.skipped = 1;
    EXPECT_EQ(NothingToCopyText(report, 1),
              "Единственное изображение уже в альбоме: копировать нечего.");
    // Anything copied, failed or stopped is no "nothing to copy".
    report.skipped = 34;
    // 34 skipped and 1 copied also make 35 of 35, but something was copied, so the text stays
    // empty.
    report.copied = 1;
    EXPECT_EQ(NothingToCopyText(report, 35), "");
    report.skipped = 35;
    report.copied = 0;
    // Here the count matches, 35 of 35, and the stop alone keeps the sentence away.
    report.cancelled = true;
    EXPECT_EQ(NothingToCopyText(report, 35), "");
    // Two failures with nothing skipped: the failure text speaks for this import.
    EXPECT_EQ(NothingToCopyText(Failing(2), 2), "");
}

TEST(ImportSummary, CountsInTheirRussianForm) {
    // The last two digits decide first: 11 to 14 take «файлов», so 111 and 112 do as well.
    // Otherwise the last digit decides: 1 takes «файл», as in 21 and 101, 2 to 4 take «файла», and
    // the others «файлов».
    const std::pair<std::size_t, const char*> cases[] = {
        {1, "1 файл"},       {2, "2 файла"},      {4, "4 файла"},    {5, "5 файлов"},
        {11, "11 файлов"},   {14, "14 файлов"},   {21, "21 файл"},   {22, "22 файла"},
        {111, "111 файлов"}, {112, "112 файлов"}, {101, "101 файл"}, {1000, "1000 файлов"},
    };
    for (const auto& [count, words] : cases) {
        // Takes the first line alone, where the count stands; the names below it are not this
        // test's matter.
        const QString first =
            QString::fromStdString(ImportFailureText(Failing(count))).section('\n', 0, 0);
        // Failing gives all its files the same reason, so from two files on the heading names the
        // cause. With one file it ends in a colon.
        EXPECT_EQ(first, QString("Не удалось скопировать %1%2")
                             .arg(words, count == 1 ? ":"
                                                    : ", у всех одна причина: файл не "
                                                      "читается."))
            << count;
    }
    // The rest after the ten named: 21 - 10 = 11.
    EXPECT_TRUE(ImportFailureText(Failing(21)).ends_with("\nи ещё 11 файлов."));
    // 11 is the smallest count that leaves a rest after ten names: 11 - 10 = 1, in the singular.
    EXPECT_TRUE(ImportFailureText(Failing(11)).ends_with("\nи ещё 1 файл."));
}

// Ends without a line break. When files failed too, a blank line and the failure text follow it,
// as the fifth case below has it.
const char kStoppedTail[] = "Альбом не полный. Чтобы дополнить его, импортируйте те же папки ещё "
                            "раз: запустите программу снова, выберите те же папки и нажмите "
                            "«Преобразовать картинки». Изображения, которые уже есть, останутся "
                            "как были, скопируются только остальные.";

// After a stop: how many images the album has of how many listed (those there before
// the import count), and how to complete it; the files not copied follow in the same
// text, so that one window tells both.
TEST(ImportSummary, AStopSaysHowFarItGotAndHowToCompleteTheAlbum) {
    struct Case {
        const char* what;
        std::uint64_t copied;
        std::uint64_t skipped;
        std::size_t failed;
        bool cancelled;
        // All the files the folder listed, the figure after «из». It can exceed copied, skipped
        // and failed together, because a stop leaves files untried.
        std::size_t listed;
        QString text;
    };
    const QString tail = QString::fromUtf8(kStoppedTail);
    // The first figure is copied plus skipped: 4 + 100 = 104 of 222 reads the same as 104 copied
    // afresh. A failed file is not counted: 3 copied and 1 failed of 10 listed gives 3 of 10.
    // Without a stop or a failure the text is empty.
    const Case cases[] = {
        {"a full import", 222, 0, 0, false, 222, ""},
        {"stopped at 104 of 222", 104, 0, 0, true, 222,
         "Копирование остановлено. Изображений в альбоме: 104 из 222.\n" + tail},
        {"stopped after the images there before", 4, 100, 0, true, 222,
         "Копирование остановлено. Изображений в альбоме: 104 из 222.\n" + tail},
        {"stopped before the first copy", 0, 0, 0, true, 5,
         "Копирование остановлено. Изображений в альбоме: 0 из 5.\n" + tail},
        {"stopped with a file not copied", 3, 0, 1, true, 10,
         "Копирование остановлено. Изображений в альбоме: 3 из 10.\n" + tail +
             "\n\nНе удалось скопировать 1 файл:\nphoto1.jpg — на диске коллекции нет места"},
        {"not stopped, a file not copied", 9, 0, 1, false, 10,
         "Не удалось скопировать 1 файл:\nphoto1.jpg — на диске коллекции нет места"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Builds the failures first and then sets the other fields, which Failing leaves alone.
        // With c.failed at 0 the failure part disappears from the text.
        ImportReport report = Failing(c.failed, CopyFailure::DiskFull);
        report.copied = c.copied;
        report.skipped = c.skipped;
        report.cancelled = c.cancelled;
        EXPECT_EQ(QString::fromStdString(ImportOutcomeText(report, c.listed)), c.text);
    }
}

TEST(ImportSummary, NoRoomAsksWithBothFigures) {
    ImportRoom room;
    // 1.2 times 2^30 is 1288490188.8, rounded up here to a whole byte; units are powers of 1024,
    // shown with a decimal comma.
    room.toCopy = std::uint64_t{1288490189}; // 1,2 ГБ
    room.free = std::uint64_t{200} << 20;
    room.known = true;
    EXPECT_FALSE(room.Fits());
    EXPECT_EQ(NoRoomQuestion(room),
              "На диске коллекции не хватит места для всех изображений.\n"
              "Нужно скопировать: 1,2 ГБ\n"
              "Свободно на диске: 200 МБ\n\n"
              "Начать копирование всё равно? Файлы, которые не поместятся, будут названы в "
              "конце.");
    // The limit itself counts as enough: exactly as many free bytes as there are to copy still
    // fits.
    room.free = room.toCopy;
    EXPECT_TRUE(room.Fits());
    room.free = 0;
    room.known = false; // the free space could not be found: nothing to warn of
    // With known false the figure in free is not compared at all, so 0 free bytes against 1.2 GB
    // still counts as fitting and no question comes up.
    EXPECT_TRUE(room.Fits());
}

} // namespace
} // namespace vernisel::test
