// The About window: opened from the menu of both working windows, closed by Esc or a
// click on the window itself, and its two addresses handed to the desktop.
#include "UrlCatcher.h"
#include "WindowsFixture.h"
#include "vernisel/Credits.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"
#include "windows/Unit3.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QTest>

namespace vernisel::test {
namespace {

using AboutWindowTest = WindowsTest;

// Compares the whole shown text and returns the first match. The result is null both for a form
// without a menu and for a text no action has, so callers must check it before trigger().
QAction* MenuItem(qt::Form* form, const QString& text) {
    if (form->PopupMenu() == nullptr) {
        return nullptr;
    }
    for (QAction* action : form->PopupMenu()->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

TEST_F(AboutWindowTest, OpensFromTheFolderWindowMenu) {
    QAction* item = MenuItem(qt::Widget(Form1), "Автор программы");
    ASSERT_NE(item, nullptr);
    // trigger() runs the action directly, without popping the menu up, so no menu is left open to
    // take later events.
    item->trigger();
    EXPECT_TRUE(qt::Widget(Form3)->isVisible());
    EXPECT_TRUE(qt::Widget(Form1)->isVisible());
    EXPECT_FALSE(Application->Terminated());
}

TEST_F(AboutWindowTest, OpensFromTheCollectionWindowMenuWhileTheFolderWindowIsHidden) {
    // Going on needs an album with a photograph, and it is this step that hides the folder window.
    // The ASSERT below ends the test if it is still shown, since the case would then only repeat
    // the one above.
    ChooseFolders(MakeFolderWithAPhoto("photos"), MakeFolder("album"));
    ImportAndGoOn();
    ASSERT_FALSE(qt::Widget(Form1)->isVisible());

    // The collection window carries the folder window's own menu.
    EXPECT_EQ(qt::Widget(Form2)->PopupMenu(), qt::Widget(Form1->PopupMenu1));
    QAction* item = MenuItem(qt::Widget(Form2), "Автор программы");
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(qt::Widget(Form3)->isVisible());
    EXPECT_TRUE(qt::Widget(Form2)->isVisible());
    EXPECT_FALSE(qt::Widget(Form1)->isVisible());
    EXPECT_FALSE(Application->Terminated());
}

// The home page is longer than the e-mail address: fitted alone it would be drawn
// smaller than the other link.
TEST_F(AboutWindowTest, BothAddressesAreDrawnInOneSizeAndShowWhole) {
    const QLabel* email = qt::Widget(Form3->Label2);
    const QLabel* homePage = qt::Widget(Form3->Label3);
    // One font for both links, with each text no wider than its label, means the size has to suit
    // the longer address.
    EXPECT_EQ(email->font(), homePage->font());
    for (const QLabel* link : {email, homePage}) {
        EXPECT_LE(QFontMetrics(link->font()).horizontalAdvance(link->text()), link->width())
            << link->text().toStdString();
    }
}

TEST_F(AboutWindowTest, EscClosesOtherKeysDoNot) {
    struct Case {
        const char* name;
        Qt::Key key;
        bool closes;
    };
    const Case cases[] = {
        {"Esc", Qt::Key_Escape, true},    {"A", Qt::Key_A, false},
        {"Enter", Qt::Key_Return, false}, {"Space", Qt::Key_Space, false},
        {"F1", Qt::Key_F1, false},        {"Up", Qt::Key_Up, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window is opened afresh for each key and hidden at the end of the round. Without
        // that Hide(), a key that leaves it open would let the next round's ASSERT pass on the old
        // window.
        qt::Action(Form1->PopupMenu1, Form1->N2)->trigger();
        ASSERT_TRUE(qt::Widget(Form3)->isVisible());
        QTest::keyClick(qt::Widget(Form3), c.key);
        EXPECT_EQ(qt::Widget(Form3)->isVisible(), !c.closes);
        EXPECT_FALSE(Application->Terminated());
        Form3->Hide();
    }
}

TEST_F(AboutWindowTest, EscThroughTheWindowSystemClosesItOverTheCountField) {
    ChooseFolders(MakeFolderWithAPhoto("photos"), MakeFolder("album"));
    ImportAndGoOn();
    TypeCount("12"); // the count field has the focus

    qt::Widget(Form2)->PopupMenu()->actions().value(0)->trigger();
    // Activation comes from the window system some time after trigger(), so the key has to wait
    // for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(qt::Widget(Form3)));
    // As the window system delivers it: to the active window, not to a chosen widget.
    QTest::keyClick(qt::Widget(Form3)->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(qt::Widget(Form3)->isVisible());
    // The typed 12 is still there, so Esc closed the window above without changing the field that
    // had the focus below.
    EXPECT_EQ(qt::Widget(Form2->Edit1)->Text(), "12");
    EXPECT_TRUE(qt::Widget(Form2)->isVisible());
}

TEST_F(AboutWindowTest, AClickOnTheWindowClosesItAClickOnAControlDoesNot) {
    struct Case {
        const char* name;
        QWidget* target;
        QPoint at; // in the target; null for its centre
        Qt::MouseButton button;
        bool closes;
    };
    // A null QPoint is the same as (0, 0), which QTest replaces by the centre of the target. The
    // bevel is therefore hit at (1, 1), as its very corner cannot be asked for this way. Qt passes
    // a mouse event that a child ignores on to its parent, so a click on a label could reach the
    // window as well; the cases marked false require that it does not close it.
    const Case cases[] = {
        {"window, left button, bottom right corner",
         qt::Widget(Form3),
         {390, 200},
         Qt::LeftButton,
         true},
        {"window, right button, top", qt::Widget(Form3), {250, 10}, Qt::RightButton, true},
        {"window, between the picture and the labels",
         qt::Widget(Form3),
         {118, 120},
         Qt::LeftButton,
         true},
        {"photograph", qt::Widget(Form3->Image1), {}, Qt::LeftButton, false},
        {"bevel edge", qt::Widget(Form3->Bevel1), {1, 1}, Qt::LeftButton, false},
        {"author label", qt::Widget(Form3->Label1), {}, Qt::LeftButton, false},
        {"E-mail caption", qt::Widget(Form3->Label6), {}, Qt::LeftButton, false},
        {"Home Page caption", qt::Widget(Form3->Label7), {}, Qt::LeftButton, false},
        {"town", qt::Widget(Form3->Label4), {}, Qt::LeftButton, false},
        {"year", qt::Widget(Form3->Label5), {}, Qt::RightButton, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qt::Action(Form1->PopupMenu1, Form1->N2)->trigger();
        ASSERT_TRUE(qt::Widget(Form3)->isVisible());
        QTest::mouseClick(c.target, c.button, Qt::NoModifier, c.at);
        EXPECT_EQ(qt::Widget(Form3)->isVisible(), !c.closes);
        EXPECT_FALSE(Application->Terminated());
        Form3->Hide();
    }
}

TEST_F(AboutWindowTest, AddressesOpenThroughTheDesktopAndTheWindowStays) {
    // Must be in place before the clicks, so that the addresses land in its list, in click order.
    // The size is asserted before the list is indexed.
    UrlCatcher desktop({"mailto", "http", "https"});
    qt::Action(Form1->PopupMenu1, Form1->N2)->trigger();

    QTest::mouseClick(qt::Widget(Form3->Label2), Qt::LeftButton);
    QTest::mouseClick(qt::Widget(Form3->Label3), Qt::LeftButton);

    ASSERT_EQ(desktop.opened.size(), 2);
    // The e-mail constant holds the bare address and the link adds the scheme, while the home page
    // constant is opened just as it stands.
    EXPECT_EQ(desktop.opened[0].toString(), "mailto:" + QString::fromUtf8(kAuthorEmail));
    EXPECT_EQ(desktop.opened[1].toString(), QString::fromUtf8(kHomePage));
    EXPECT_TRUE(qt::Widget(Form3)->isVisible());
}

TEST_F(AboutWindowTest, APressThatLeavesTheAddressOpensNothing) {
    UrlCatcher desktop({"mailto", "http", "https"});
    qt::Action(Form1->PopupMenu1, Form1->N2)->trigger();
    QTest::mousePress(qt::Widget(Form3->Label2), Qt::LeftButton);
    // The release is still delivered to the label, but at x = -20, left of its edge. The label has
    // to look at the position itself to tell this from a click.
    QTest::mouseRelease(qt::Widget(Form3->Label2), Qt::LeftButton, Qt::NoModifier, QPoint(-20, 5));
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(AboutWindowTest, ClosingHidesAndReopeningShowsTheSameWindow) {
    // Kept to compare with Form3 later: closing must hide the form, not delete it, or this pointer
    // would dangle in the checks that follow.
    TForm3* const shown = Form3;
    qt::Action(Form1->PopupMenu1, Form1->N2)->trigger();
    qt::Widget(shown)->close(); // the close box
    EXPECT_FALSE(qt::Widget(shown)->isVisible());
    EXPECT_FALSE(Application->Terminated());

    qt::Action(Form1->PopupMenu1, Form1->N2)->trigger();
    EXPECT_EQ(Form3, shown);
    EXPECT_TRUE(qt::Widget(shown)->isVisible());
}

} // namespace
} // namespace vernisel::test
