// What the user is told after an import that could not copy every listed file.
#include "windows/ImportSummary.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vernisel::test {
namespace {

ImportReport Failing(std::size_t count, CopyFailure reason = CopyFailure::Unreadable) {
    ImportReport report;
    for (std::size_t i = 0; i < count; ++i) {
        report.failed.push_back(
            {"photo" + std::to_string(i + 1) + ".jpg", static_cast<std::int32_t>(i + 1), reason});
    }
    return report;
}

TEST(ImportSummary, NothingWhenEveryListedFileHasItsImage) {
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
    report.copied = 1;
    report.skipped = 2;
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

TEST(ImportSummary, NamesTheFirstTenAndCountsTheRest) {
    const QString text = ImportFailureText(Failing(12, CopyFailure::DiskFull));
    const QStringList lines = text.split('\n');
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0], "Не удалось скопировать 12 файлов:");
    EXPECT_EQ(lines[1], "photo1.jpg — на диске коллекции нет места");
    EXPECT_EQ(lines[10], "photo10.jpg — на диске коллекции нет места");
    EXPECT_EQ(lines[11], "и ещё 2 файла.");
}

TEST(ImportSummary, CountsInTheirRussianForm) {
    const std::pair<std::size_t, const char*> cases[] = {
        {1, "1 файл"},       {2, "2 файла"},      {4, "4 файла"},    {5, "5 файлов"},
        {11, "11 файлов"},   {14, "14 файлов"},   {21, "21 файл"},   {22, "22 файла"},
        {111, "111 файлов"}, {112, "112 файлов"}, {101, "101 файл"}, {1000, "1000 файлов"},
    };
    for (const auto& [count, words] : cases) {
        const QString first = ImportFailureText(Failing(count)).section('\n', 0, 0);
        EXPECT_EQ(first, QString("Не удалось скопировать %1:").arg(words)) << count;
    }
    // The rest after the ten named: 21 - 10 = 11.
    EXPECT_TRUE(ImportFailureText(Failing(21)).endsWith("\nи ещё 11 файлов."));
    EXPECT_TRUE(ImportFailureText(Failing(11)).endsWith("\nи ещё 1 файл."));
}

} // namespace
} // namespace vernisel::test
