// The collection window: its state table, the count field's changes, writing the
// start page again, and the end of the program after the image pages.
#include "QuestionBoxes.h"
#include "WindowsFixture.h"
#include "windows/AlbumQuestions.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

namespace vernisel::test {
namespace {

// GoOn() brings the program to the collection window, the two click helpers work its buttons, and
// the results are read back from the files in the album folder.
class CollectionWindowTest : public WindowsTest {
protected:
    // The road up to the collection window, with one photograph.
    void GoOn() {
        // Kept in the member because the file checks build their paths from it. A failing ASSERT
        // in here ends only GoOn(), not the test that called it.
        dest_ = MakeFolder("album");
        ChooseFolders(MakeFolderWithAPhoto("photos"), dest_);
        ImportAndGoOn();
        ASSERT_TRUE(qt::Widget(Form2)->isVisible());
    }

    // Real clicks rather than direct calls: a disabled button ignores them, so a test also depends
    // on the button's state being right.
    static void WriteStartPage() { QTest::mouseClick(qt::Widget(Form2->Button2), Qt::LeftButton); }
    static void Done() { QTest::mouseClick(qt::Widget(Form2->Button1), Qt::LeftButton); }

    // Splits at LF, so the lines keep their CR. A text ending in LF leaves one empty piece at the
    // end, which is checked and dropped: "a CR LF b CR LF" gives two lines. An empty text gives an
    // empty list.
    QList<QByteArray> StartPageLines() const {
        QList<QByteArray> lines = ReadFile(dest_ + "/index.html").split('\n');
        EXPECT_EQ(lines.takeLast(), ""); // the last line ends with CR LF too
        return lines;
    }

    // A wwws folder that does not exist counts as 0, so this also serves where no page was
    // written.
    int PageFiles() const {
        return static_cast<int>(QDir(QString::fromStdString(dest_ + "/wwws"))
                                    .entryList({"*.html"}, QDir::Files)
                                    .size());
    }

    std::string dest_;
};

// Of the two flags, the first goes up with an edit and down with a write; the second goes up with
// the first write and stays up through later edits.
TEST_F(CollectionWindowTest, WalksTheStateTableAndKeepsTheLastStartPage) {
    GoOn();
    ExpectCollectionButtons(false, false); // fresh

    TypeCount("250");
    ExpectCollectionButtons(true, false); // edited

    // With this choice the start page gets picture lines. For 250 they are those of pages 100 and
    // 200, which with the first line and the count line makes 4.
    QTest::mouseClick(qt::Widget(Form2->RadioButton1), Qt::LeftButton);
    WriteStartPage();
    ExpectCollectionButtons(false, true); // written
    QList<QByteArray> lines = StartPageLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].contains("\\wwws\\100.html"));
    EXPECT_TRUE(lines[2].contains("\\wwws\\200.html"));
    EXPECT_TRUE(lines[3].contains(
        QByteArray::fromStdString(Cp1251("Содержит &nbsp;250&nbsp; Изображений"))));

    TypeCount("120");
    ExpectCollectionButtons(true, true); // rewritable

    WriteStartPage();
    ExpectCollectionButtons(false, true); // written again
    lines = StartPageLines();
    // For 120 only page 100 is left, so 3 lines. The file was replaced, not added to, or the 4
    // lines of the first write would still be here.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].contains("\\wwws\\100.html"));
    EXPECT_TRUE(lines[2].contains(
        QByteArray::fromStdString(Cp1251("Содержит &nbsp;120&nbsp; Изображений"))));

    EXPECT_TRUE(shown_.empty());
    EXPECT_FALSE(Application->Terminated());
    // Null when no override cursor is left on the stack, so one set during the writing must have
    // been restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CollectionWindowTest, EveryKindOfCountChangeEnablesTheStartPage) {
    struct Case {
        const char* name;
        std::function<void()> change;
        QString text;
    };
    // The lambdas look up Form2 when they are called, not when the table is built, because the
    // fixture is set up anew for each case. The arrows show that a fresh field counts from 0 and
    // may go below it: one step gives 1 or -1.
    const Case cases[] = {
        {"typing", [] { TypeCount("5"); }, "5"},
        {"up arrow",
         [] { QTest::mouseClick(qt::Widget(Form2->Edit1)->UpButton(), Qt::LeftButton); }, "1"},
        {"down arrow",
         [] { QTest::mouseClick(qt::Widget(Form2->Edit1)->DownButton(), Qt::LeftButton); }, "-1"},
        {"Up key", [] { QTest::keyClick(qt::Widget(Form2->Edit1)->Editor(), Qt::Key_Up); }, "1"},
        {"pasting", [] { PasteCount("abc"); }, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework has already run SetUp() once, so the round starts by undoing that.
        // The last SetUp() is then matched by the framework's own TearDown().
        TearDown();
        SetUp();
        GoOn();
        ExpectCollectionButtons(false, false);
        c.change();
        EXPECT_EQ(qt::Widget(Form2->Edit1)->Text(), c.text);
        ExpectCollectionButtons(true, false);
    }
}

TEST_F(CollectionWindowTest, StartPageWithoutPicturesStatesAnyCountText) {
    GoOn();
    PasteCount("abc");
    WriteStartPage();
    ExpectCollectionButtons(false, true);
    const QList<QByteArray> lines = StartPageLines();
    // No picture choice is made here, so there is just the first line and the count line, which
    // takes the text as typed, without converting it.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].contains(
        QByteArray::fromStdString(Cp1251("Содержит &nbsp;abc&nbsp; Изображений"))));
    EXPECT_TRUE(shown_.empty());
}

TEST_F(CollectionWindowTest, DoneWritesThePagesAndEndsTheProgram) {
    GoOn();
    TypeCount("3");
    // Needed before Done(), whose button stays disabled until a start page has been written.
    WriteStartPage();
    Done();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(PageFiles(), 3);
    for (const char* page : {"/wwws/1.html", "/wwws/2.html", "/wwws/3.html"}) {
        EXPECT_TRUE(Exists(dest_ + page)) << page;
    }
    // Page 1 of 3: 703 fixed bytes, the digits 1, 1, 1, 1, 2, 2 and CR LF.
    EXPECT_EQ(ReadFile(dest_ + "/wwws/1.html").size(), 711);
    EXPECT_TRUE(shown_.empty());
}

TEST_F(CollectionWindowTest, DoneWithNoPositiveCountWritesNothingAndStillEnds) {
    // Both texts convert to a number, so no message appears; there is simply no page to write. The
    // program ends in each round, hence the fresh set-up.
    for (const char* count : {"0", "-4"}) {
        SCOPED_TRACE(count);
        TearDown();
        SetUp();
        GoOn();
        TypeCount(count);
        WriteStartPage();
        Done();
        EXPECT_TRUE(Application->Terminated());
        EXPECT_EQ(PageFiles(), 0);
        EXPECT_TRUE(shown_.empty());
    }
}

TEST_F(CollectionWindowTest, DoneWithACountThatDoesNotConvertKeepsTheProgramRunning) {
    GoOn();
    PasteCount("abc");
    WriteStartPage();
    // The start page accepted "abc" as text; the conversion happens here and fails before a page
    // is written. The buttons stay as they were, so the user can try again.
    Done();

    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].text, "'abc' is not a valid integer value.");
    EXPECT_EQ(PageFiles(), 0);
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(qt::Widget(Form2)->isVisible());
    ExpectCollectionButtons(false, true);

    // The user corrects the count and goes on.
    TypeCount("2");
    WriteStartPage();
    Done();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(PageFiles(), 2);
}

// The count question, answered as the user would: in the question box itself, with
// Enter, a click or Esc.
class CountQuestionTest : public CollectionWindowTest {
protected:
    // The base set-up runs first, so that a hook it installs is the one cleared. With no hook the
    // question appears as a real message box, which a BoxAnswerer can answer.
    void SetUp() override {
        CollectionWindowTest::SetUp();
        Application->ChoiceHook = nullptr;
    }

    // The count stands in the last line of the start page. The check for an empty list is needed
    // because last() must not be called on one.
    QByteArray StartPageCount() const {
        const QList<QByteArray> lines = StartPageLines();
        return lines.isEmpty() ? QByteArray() : lines.last();
    }

    // The page is compared as bytes, so the expected Russian text has to go through the same code
    // page; in UTF-8 its bytes would differ.
    static QByteArray Stating(const char* count) {
        return QByteArray::fromStdString(
            Cp1251(std::string("Содержит &nbsp;") + count + "&nbsp; Изображений"));
    }

    // These are handed to BoxAnswerer as the answer to give. Keep() finds its button by a label
    // with the 3 in it, so it suits only a typed count of 3.
    static void Enter(QMessageBox& box) { PressKey(box, Qt::Key_Return); }
    static void Escape(QMessageBox& box) { PressKey(box, Qt::Key_Escape); }
    static void Keep(QMessageBox& box) { ClickButton(box, QString::fromUtf8("Оставить 3")); }
};

// One photograph in the album, three typed.
const char kThreeForOne[] =
    "Количество фотографий — 3, а в альбоме 1 изображение (1.jpg).\n"
    "Страницы с 2 по 3 будут без картинки: изображений с такими номерами в альбоме нет.\n\n"
    "Поставить количество 1?";
// Compared as a whole list, so the order of the buttons counts too.
const QStringList kThreeForOneAnswers{QString::fromUtf8("Поставить 1"),
                                      QString::fromUtf8("Оставить 3"), QString::fromUtf8("Отмена")};

TEST_F(CountQuestionTest, EnterSetsTheCountToTheAlbumsImages) {
    GoOn();
    TypeCount("3");
    {
        // Made before the click because the box is answered while the click is still being
        // handled. The block ends its life before the next answerer is made.
        const BoxAnswerer answerer(Enter);
        WriteStartPage();
        ASSERT_EQ(answerer.Seen().size(), 1u);
        EXPECT_EQ(answerer.Seen()[0].text, QString::fromUtf8(kThreeForOne));
        EXPECT_EQ(answerer.Seen()[0].buttons, kThreeForOneAnswers);
    }
    EXPECT_EQ(qt::Widget(Form2->Edit1)->Text(), "1");
    EXPECT_TRUE(StartPageCount().contains(Stating("1")));
    ExpectCollectionButtons(false, true);

    // The count now matches: "Готово" asks nothing.
    const BoxAnswerer none(Escape);
    Done();
    EXPECT_TRUE(none.Seen().empty());
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(PageFiles(), 1);
    EXPECT_TRUE(shown_.empty());
}

TEST_F(CountQuestionTest, KeepingTheTypedCountIsAskedOnce) {
    GoOn();
    TypeCount("3");
    {
        const BoxAnswerer answerer(Keep);
        WriteStartPage();
        ASSERT_EQ(answerer.Seen().size(), 1u);
    }
    EXPECT_EQ(qt::Widget(Form2->Edit1)->Text(), "3");
    EXPECT_TRUE(StartPageCount().contains(Stating("3")));

    // No box is expected. Should one come up after all, Esc closes it and the check on Seen()
    // fails, instead of the test hanging on an open box.
    const BoxAnswerer none(Escape);
    Done();
    EXPECT_TRUE(none.Seen().empty()) << "the answer holds for the same count and album";
    EXPECT_TRUE(Application->Terminated());
    // Three pages for an album of one image: the kept count decides, not the number of images.
    EXPECT_EQ(PageFiles(), 3);
}

TEST_F(CountQuestionTest, EscapeWritesNothingAndChangesNothing) {
    GoOn();
    TypeCount("3");
    {
        const BoxAnswerer answerer(Escape);
        WriteStartPage();
        ASSERT_EQ(answerer.Seen().size(), 1u);
    }
    EXPECT_FALSE(Exists(dest_ + "/index.html"));
    EXPECT_EQ(qt::Widget(Form2->Edit1)->Text(), "3");
    // Still the edited state: a cancelled write leaves the start page to be written and "Готово"
    // disabled.
    ExpectCollectionButtons(true, false);

    // The same at "Готово": no page, the program goes on.
    {
        const BoxAnswerer answerer(Keep);
        WriteStartPage();
    }
    // The answer given for 3 does not hold for 5, so "Готово" has to ask again.
    TypeCount("5");
    {
        const BoxAnswerer answerer(Escape);
        Done();
        ASSERT_EQ(answerer.Seen().size(), 1u);
    }
    EXPECT_EQ(PageFiles(), 0);
    EXPECT_FALSE(Application->Terminated());
    // Edited after a write, so both buttons are enabled, and the cancelled question has not
    // changed that.
    ExpectCollectionButtons(true, true);
    EXPECT_TRUE(shown_.empty());
}

TEST_F(CountQuestionTest, TheAlbumsCountTakenAtDoneWritesTheStartPageAgain) {
    GoOn();
    TypeCount("1");
    {
        const BoxAnswerer none(Escape);
        WriteStartPage();
        EXPECT_TRUE(none.Seen().empty()) << "a count that matches is not asked about";
    }
    // "Готово" stays enabled after this edit, so it can be clicked with a count no start page was
    // written for, and the question comes from there.
    TypeCount("3");
    const BoxAnswerer answerer(Enter);
    Done();
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].text, QString::fromUtf8(kThreeForOne));
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(PageFiles(), 1);
    EXPECT_TRUE(StartPageCount().contains(Stating("1")));
}

TEST_F(CountQuestionTest, ACountThatDoesNotConvertIsNotAskedAbout) {
    GoOn();
    // Lives through both clicks, so neither may bring up the question. "Готово" shows the
    // conversion message in its place.
    const BoxAnswerer none(Escape);
    PasteCount("abc");
    WriteStartPage();
    EXPECT_TRUE(StartPageCount().contains(Stating("abc")));
    Done();
    EXPECT_TRUE(none.Seen().empty());
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].text, "'abc' is not a valid integer value.");
}

// Needs no fixture: the text depends only on the count and the number of images.
TEST(CountQuestionTexts, NameBothNumbersAndWhatFollows) {
    // A count above the images names the pages from images + 1 to the count: 36 against 35 gives
    // page 36, 40 against 0 gives 1 to 40. A count below names the photographs from count + 1 to
    // the images: 30 against 32 gives 31 to 32. A negative count starts at 1, not at -4, and must
    // not turn into a huge number when compared with the unsigned images. The numbers also cover
    // the Russian endings: 21 takes the singular, 3 and 32 a second form, 35 a third.
    const std::tuple<std::int32_t, std::uint64_t, const char*> cases[] = {
        {36, 35,
         "Количество фотографий — 36, а в альбоме 35 изображений (от 1.jpg до 35.jpg).\n"
         "Страница 36 будет без картинки: изображения с таким номером в альбоме нет.\n\n"
         "Поставить количество 35?"},
        {40, 0,
         "Количество фотографий — 40, а в альбоме нет ни одного изображения.\n"
         "Страницы с 1 по 40 будут без картинки: изображений с такими номерами в альбоме "
         "нет.\n\nПоставить количество 0?"},
        {30, 32,
         "Количество фотографий — 30, а в альбоме 32 изображения (от 1.jpg до 32.jpg).\n"
         "Фотографии с 31 по 32 не попадут в цепочку страниц: страниц для них не будет.\n\n"
         "Поставить количество 32?"},
        {20, 21,
         "Количество фотографий — 20, а в альбоме 21 изображение (от 1.jpg до 21.jpg).\n"
         "Фотография 21 не попадёт в цепочку страниц: страницы для неё не будет.\n\n"
         "Поставить количество 21?"},
        {-5, 3,
         "Количество фотографий — -5, а в альбоме 3 изображения (от 1.jpg до 3.jpg).\n"
         "Фотографии с 1 по 3 не попадут в цепочку страниц: страниц для них не будет.\n\n"
         "Поставить количество 3?"},
    };
    for (const auto& [count, images, text] : cases) {
        EXPECT_EQ(CountQuestion(count, images), text) << count << " against " << images;
    }
}

} // namespace
} // namespace vernisel::test
