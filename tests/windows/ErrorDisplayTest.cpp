// Errors raised by the collection window's handlers reach the error display with the
// exact text and the full stop rule, leave the buttons as they were and the program
// running; one case goes through the real message box.
#include "WindowsFixture.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"

#include <QAbstractButton>
#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

namespace vernisel::test {
namespace {

using ErrorDisplayTest = WindowsTest;

// The ASSERT inside returns from this helper only, so a failed removal marks the test as failed
// but the caller goes on. A folder that is already gone counts as removed.
void RemoveFolder(const std::string& path) {
    ASSERT_TRUE(QDir(QString::fromStdString(path)).removeRecursively()) << path;
}

TEST_F(ErrorDisplayTest, ShowsTheErrorAndLeavesTheWindowAsItWas) {
    struct Case {
        const char* name;
        // Brings the collection window to the failing press; gets the destination.
        std::function<void(const std::string& dest)> before;
        // A pointer to member, because the table is built before the loop sets the windows up
        // again: the button is looked up in the Form2 that exists at the press.
        Button* TForm2::*press;
        std::string text; // %D stands for the destination folder
        // The expected state after the failing press: Button2, Button1, and whether index.html
        // exists.
        bool startPageEnabled;
        bool doneEnabled;
        bool startPageWritten;
    };
    const Case cases[] = {
        {"a count of letters, with pictures",
         [](const std::string&) {
             PasteCount("abc");
             QTest::mouseClick(qt::Widget(Form2->RadioButton1), Qt::LeftButton);
         },
         &TForm2::Button2, "'abc' is not a valid integer value.", true, false, false},
        {"a destination folder that is gone, start page",
         [](const std::string& dest) {
             TypeCount("7");
             RemoveFolder(dest);
         },
         &TForm2::Button2, "Cannot create file %D/index.html.", true, false, false},
        {"a collection folder that is gone, image pages",
         [](const std::string& dest) {
             TypeCount("7");
             // This press must succeed first: it writes index.html, disables Button2 and enables
             // Button1. Only wwws is removed afterwards, so the start page is still there when the
             // image pages fail.
             QTest::mouseClick(qt::Widget(Form2->Button2), Qt::LeftButton);
             RemoveFolder(dest + "/wwws");
         },
         &TForm2::Button1, "Cannot create file %D/wwws/1.html.", false, true, true},
        {"a count of letters, image pages",
         [](const std::string&) {
             // RadioButton1 is not pressed here, so the start page is written in spite of "abc",
             // and the count fails only at Button1.
             PasteCount("abc");
             QTest::mouseClick(qt::Widget(Form2->Button2), Qt::LeftButton);
         },
         &TForm2::Button1, "'abc' is not a valid integer value.", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp once and calls TearDown once more at the end, so
        // each round tears down first to keep the calls paired. The check for exactly one message
        // needs this fresh start.
        TearDown();
        SetUp();
        // The distance from the start of the table is the case's index, giving album-0 to album-3.
        const std::string dest = MakeFolder(std::string("album-") + std::to_string(&c - cases));
        ChooseFolders(MakeFolderWithAPhoto("photos"), dest);
        ImportAndGoOn();
        c.before(dest);

        QTest::mouseClick(qt::Widget(Form2->*c.press), Qt::LeftButton);

        // ASSERT, because shown_[0] is read below; a failure here also skips the remaining cases.
        ASSERT_EQ(shown_.size(), 1u);
        QString expected = QString::fromStdString(c.text);
        expected.replace("%D", QString::fromStdString(dest));
        EXPECT_EQ(shown_[0].caption, "Vernisel");
        EXPECT_EQ(shown_[0].text, expected);
        EXPECT_FALSE(shown_[0].busyCursorStillShown);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(qt::Widget(Form2->Button2)->isEnabled(), c.startPageEnabled);
        EXPECT_EQ(qt::Widget(Form2->Button1)->isEnabled(), c.doneEnabled);
        EXPECT_EQ(Exists(dest + "/index.html"), c.startPageWritten);
        EXPECT_FALSE(Application->Terminated());
        EXPECT_TRUE(qt::Widget(Form2)->isVisible());
    }
}

TEST_F(ErrorDisplayTest, AFailedStartPageLeavesTheEarlierOne) {
    const std::string dest = MakeFolder("album");
    ChooseFolders(MakeFolderWithAPhoto("photos"), dest);
    ImportAndGoOn();
    TypeCount("250");
    QTest::mouseClick(qt::Widget(Form2->Button2), Qt::LeftButton);
    const QByteArray earlier = ReadFile(dest + "/index.html");

    PasteCount("2x0");
    // The successful press disabled Button2, and a click on a disabled button does nothing. The
    // changes made here have to enable it again, or the last press would raise no error.
    QTest::mouseClick(qt::Widget(Form2->RadioButton1), Qt::LeftButton);
    QTest::mouseClick(qt::Widget(Form2->Button2), Qt::LeftButton);

    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].text, "'2x0' is not a valid integer value.");
    // Holds only if the count is converted before index.html is opened for writing; opening it
    // first would empty the earlier page.
    EXPECT_EQ(ReadFile(dest + "/index.html"), earlier);
    EXPECT_TRUE(qt::Widget(Form2->Button2)->isEnabled());
    EXPECT_TRUE(qt::Widget(Form2->Button1)->isEnabled());
}

TEST_F(ErrorDisplayTest, TheRealMessageBoxShowsTextCaptionStopIconAndOneOk) {
    Application->MessageBoxHook = nullptr;
    const std::string dest = MakeFolder("album");
    ChooseFolders(MakeFolderWithAPhoto("photos"), dest);
    ImportAndGoOn();
    PasteCount("abc");
    QTest::mouseClick(qt::Widget(Form2->RadioButton1), Qt::LeftButton);

    struct Seen {
        QString text, title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The buttons belong to the box and may be gone once it closes, so only the size of this
        // list is used after that.
        QList<QAbstractButton*> buttons;
        QMessageBox::StandardButton ok = QMessageBox::NoButton;
    } seen;
    bool found = false;
    // Polls for the box while it runs its own loop, reads it and presses OK.
    QTimer closer;
    // Captures by reference are fine: closer is declared after seen and found, so it is destroyed
    // before them.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (box == nullptr || !box->isVisible()) {
                continue;
            }
            found = true;
            seen.text = box->text();
            seen.title = box->windowTitle();
            seen.icon = box->icon();
            seen.buttons = box->buttons();
            seen.ok = box->standardButton(seen.buttons.value(0));
            // Stopped before the click, so that no further tick handles the box while it is
            // closing.
            closer.stop();
            QTest::mouseClick(seen.buttons.value(0), Qt::LeftButton);
            // The click can destroy windows that are still in the list, so the loop must not go
            // on.
            return;
        }
    });
    // Must start before the press, which does not return until the box is closed; otherwise the
    // test would hang.
    closer.start(10);
    QTest::mouseClick(qt::Widget(Form2->Button2), Qt::LeftButton);
    closer.stop();

    // Without a box, seen would hold only its defaults.
    ASSERT_TRUE(found);
    EXPECT_EQ(seen.text, "'abc' is not a valid integer value.");
    EXPECT_EQ(seen.title, "Vernisel");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons.size(), 1);
    EXPECT_EQ(seen.ok, QMessageBox::Ok);
    EXPECT_FALSE(Application->Terminated());
    EXPECT_FALSE(Exists(dest + "/index.html"));
}

} // namespace
} // namespace vernisel::test
