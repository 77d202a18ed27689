// The words the windows put on the builder's codes and figures.
#include "windows/Words.h"

#include "builder/Errors.h"

#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vernisel::test {
namespace {

// Each text goes into a set that compares contents, so two codes sharing one wording would leave
// it smaller than the list of codes.
TEST(Words, EveryFailureHasItsOwnRussianReason) {
    // The list is kept by hand: a new CopyFailure value is checked only once it is added here.
    const std::vector<CopyFailure> all = {
        CopyFailure::Unreadable,       CopyFailure::Vanished,      CopyFailure::Changed,
        CopyFailure::DiskFull,         CopyFailure::NoRoomForName, CopyFailure::WriteFailed,
        CopyFailure::TooManyOpenFiles, CopyFailure::NoImagesFolder};
    std::set<std::string_view> texts;
    for (const CopyFailure reason : all) {
        const std::string_view text = DescribeFailure(reason);
        EXPECT_FALSE(text.empty());
        // Cyrillic letters start with 0xD0 or 0xD1 in UTF-8.
        EXPECT_NE(text.find('\xD0'), std::string_view::npos) << text;
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), all.size());
    EXPECT_EQ(DescribeFailure(CopyFailure::NoImagesFolder), "не удалось открыть папку изображений");
}

TEST(Words, TheProgressWindowsTextsInRussian) {
    ProgressSnapshot s;
    s.stage = WorkStage::Import;
    s.begun = true;
    s.items = 1234;
    s.done = 1000;
    // 16 << 20 is 16 × 1024 × 1024 bytes and 1536 × 1024 is one and a half times 1024 × 1024, so
    // the texts below show that units go in steps of 1024, with one decimal after a comma.
    s.totalBytes = 16 << 20;
    s.bytesDone = 1536 * 1024;
    EXPECT_EQ(OperationText(s, kRussianWords), "Копирование изображений…");
    EXPECT_EQ(CountText(s, kRussianWords), "Обработано файлов: 1\u00A0000 из 1\u00A0234");
    EXPECT_EQ(AmountText(s, kRussianWords), "Скопировано: 1,5 МБ из 16,0 МБ");
    // With no total known, the text drops the "из" part and takes its figure from copied: 512
    // appears although bytesDone still holds 1536 × 1024.
    s.totalBytes = 0;
    s.copied = 512;
    EXPECT_EQ(AmountText(s, kRussianWords), "Скопировано: 512 Б");
    s.stage = WorkStage::StartPage;
    EXPECT_EQ(OperationText(s, kRussianWords), "Создание стартовой страницы…");
    EXPECT_EQ(CountText(s, kRussianWords), "Записано строк: 1\u00A0000 из 1\u00A0234");
    s.stage = WorkStage::ImagePages;
    EXPECT_EQ(OperationText(s, kRussianWords), "Создание страниц…");
    EXPECT_EQ(CountText(s, kRussianWords), "Создано страниц: 1\u00A0000 из 1\u00A0234");
    // The stage is still ImagePages, so this shows that stopping takes precedence over the stage's
    // own text.
    s.stopping = true;
    EXPECT_EQ(OperationText(s, kRussianWords), "Остановка…");
    EXPECT_EQ(ByteAmountText(std::uint64_t{1} << 50, kRussianWords), "1,0 ПБ");
    // The largest value is one byte short of 2^64, and 2^64 / 2^50 = 16384. It rounds up to that
    // figure and stays in the same unit as the line above, with grouped digits and no decimal.
    EXPECT_EQ(ByteAmountText(UINT64_MAX, kRussianWords), "16\u00A0384 ПБ");
    // 3601 seconds are one hour and one second; the leftover second is shown as a whole minute.
    EXPECT_EQ(TimeLeftText(std::chrono::seconds(3601), kRussianWords), "Осталось около 1 ч 1 мин");
}

// The builder says why a file could not be created as data; the error display adds the
// windows' words after the specified message, and leaves every other error as it is.
TEST(Words, AnErrorsReasonIsWordedAfterItsMessage) {
    // The first two cases differ in whether a reason is given: without one, neither the colon nor
    // any words follow the message.
    const struct {
        const char* what;
        std::string words;
        std::string expected;
    } cases[] = {
        {"no descriptor left",
         ErrorWords(CreateFileError("/a/wwws/1.html", CreateFileReason::TooManyOpenFiles)),
         "Cannot create file /a/wwws/1.html: слишком много открытых файлов"},
        {"no reason stated", ErrorWords(CreateFileError("/a/index.html")),
         "Cannot create file /a/index.html"},
        {"a conversion error", ErrorWords(ConvertError("12x")),
         "'12x' is not a valid integer value"},
        {"any other error", ErrorWords(std::runtime_error("disk on fire")), "disk on fire"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.words, c.expected) << c.what;
    }
}

} // namespace
} // namespace vernisel::test
