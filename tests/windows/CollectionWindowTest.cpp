// The collection window: its state table, the count field's changes, writing the
// start page again, and the end of the program after the image pages.
#include "WindowsFixture.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace vernisel::test {
namespace {

class CollectionWindowTest : public WindowsTest {
protected:
    // The road up to the collection window, with one photograph.
    void GoOn() {
        dest_ = MakeFolder("album");
        ChooseFolders(MakeFolderWithAPhoto("photos"), dest_);
        ImportAndGoOn();
        ASSERT_TRUE(qt::Widget(Form2)->isVisible());
    }

    static void WriteStartPage() { QTest::mouseClick(qt::Widget(Form2->Button2), Qt::LeftButton); }
    static void Done() { QTest::mouseClick(qt::Widget(Form2->Button1), Qt::LeftButton); }

    QList<QByteArray> StartPageLines() const {
        QList<QByteArray> lines = ReadFile(dest_ + "/index.html").split('\n');
        EXPECT_EQ(lines.takeLast(), ""); // the last line ends with CR LF too
        return lines;
    }

    int PageFiles() const {
        return static_cast<int>(QDir(QString::fromStdString(dest_ + "/wwws"))
                                    .entryList({"*.html"}, QDir::Files)
                                    .size());
    }

    std::string dest_;
};

TEST_F(CollectionWindowTest, WalksTheStateTableAndKeepsTheLastStartPage) {
    GoOn();
    ExpectCollectionButtons(false, false); // fresh

    TypeCount("250");
    ExpectCollectionButtons(true, false); // edited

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
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].contains("\\wwws\\100.html"));
    EXPECT_TRUE(lines[2].contains(
        QByteArray::fromStdString(Cp1251("Содержит &nbsp;120&nbsp; Изображений"))));

    EXPECT_TRUE(shown_.empty());
    EXPECT_FALSE(Application->Terminated());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CollectionWindowTest, EveryKindOfCountChangeEnablesTheStartPage) {
    struct Case {
        const char* name;
        std::function<void()> change;
        QString text;
    };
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
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].contains(
        QByteArray::fromStdString(Cp1251("Содержит &nbsp;abc&nbsp; Изображений"))));
    EXPECT_TRUE(shown_.empty());
}

TEST_F(CollectionWindowTest, DoneWritesThePagesAndEndsTheProgram) {
    GoOn();
    TypeCount("3");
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

} // namespace
} // namespace vernisel::test
