/*
 * Checks the Qt form's looks and its reactions to events, from colours and size to the popup menu
 * and closing. Tests that need a form build it on the stack, set it up through its own methods and
 * read the result back through plain Qt calls. The popup tests rely on the menu running an event
 * loop while the event is being delivered. The desktop font and the Application pointer are shared
 * by the whole process, so the tests that change them put them back.
 */
#include "platform/qt/Form.h"

#include "platform/Application.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

namespace vernisel {
namespace {

TEST(Form, ColourValueReadsRedFromTheLowByte) {
    EXPECT_EQ(qt::Form::DefaultColor(), QColor(208, 192, 250));
    // 48896 is 0xBF00: the low byte, red, is 0, the next, green, is 0xBF or 191, and blue is 0.
    EXPECT_EQ(qt::Form::FromColorValue(48896), QColor(0, 191, 0));
    EXPECT_EQ(qt::Form::FromColorValue(0xFF), QColor(255, 0, 0));
}

TEST(Form, PaintsItsBackgroundInTheWindowColour) {
    qt::Form form;
    form.SetClientSize(120, 80);
    const QImage shot = form.grab().toImage();
    EXPECT_EQ(shot.pixelColor(60, 40), QColor(208, 192, 250));
    EXPECT_EQ(form.font().pointSize(), 8);
}

TEST(Form, ClientSizeIsFixedAndCentred) {
    qt::Form form;
    form.SetClientSize(365, 244);
    EXPECT_EQ(form.size(), QSize(365, 244));
    EXPECT_EQ(form.minimumSize(), QSize(365, 244));
    EXPECT_EQ(form.maximumSize(), QSize(365, 244));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Centres are whole pixels, so an odd width such as 365 can leave them one pixel apart.
    EXPECT_LE(std::abs(form.geometry().center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(form.geometry().center().y() - area.center().y()), 1);
}

TEST(Form, BordersHaveACloseBoxOnly) {
    for (qt::Form::Border border : {qt::Form::Border::Dialog, qt::Form::Border::ToolWindow}) {
        qt::Form form(border);
        const Qt::WindowFlags flags = form.windowFlags();
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(form.isWindow());
    }
    EXPECT_EQ(qt::Form(qt::Form::Border::ToolWindow).windowType(), Qt::Tool);
    EXPECT_NE(qt::Form(qt::Form::Border::Dialog).windowType(), Qt::Tool);
}

TEST(Form, PlacePutsAControlAtClientPixels) {
    qt::Form form;
    QWidget child(&form);
    qt::Form::Place(&child, 16, 48, 145, 19);
    EXPECT_EQ(child.geometry(), QRect(16, 48, 145, 19));
}

TEST(Form, RightClickShowsThePopupMenu) {
    qt::Form form;
    form.SetClientSize(200, 100);
    QMenu menu;
    menu.addAction("Exit");
    form.SetPopupMenu(&menu);
    form.show();
    bool shown = false;
    // Queued before the event is sent, because sendEvent returns only once the menu has closed.
    // The timer fires inside the menu's event loop, notes that the menu is up and closes it;
    // without that the test would hang.
    QTimer::singleShot(0, [&] {
        shown = QApplication::activePopupWidget() == &menu;
        menu.close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                            form.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&form, &event);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(event.isAccepted());
}

TEST(Form, PopupMenuIsInTheFormsFontNotTheDesktops) {
    const QFont desktop = QApplication::font();
    QFont large = desktop;
    large.setPointSize(14);
    // At 14 points the desktop font differs from the form's 8, so a menu that kept the
    // application's font would show it.
    QApplication::setFont(large);
    qt::Form form;
    form.SetClientSize(200, 100);
    QMenu menu;
    menu.addAction("Exit");
    form.SetPopupMenu(&menu);
    form.show();
    int shownPointSize = 0;
    QTimer::singleShot(0, [&] {
        shownPointSize = QFontInfo(menu.font()).pointSize();
        menu.close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                            form.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&form, &event);
    QApplication::setFont(desktop);
    EXPECT_EQ(shownPointSize, 8);
    EXPECT_EQ(menu.font(), form.font());
}

TEST(Form, WithoutAPopupMenuTheRightClickGoesOn) {
    qt::Form form;
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
    QApplication::sendEvent(&form, &event);
    EXPECT_FALSE(event.isAccepted());
}

TEST(Form, CloseWithoutAnApplicationJustHides) {
    // Forms may be built by tests with no application object around.
    TApplication* saved = Application;
    Application = nullptr;
    qt::Form form;
    form.show();
    form.Close();
    EXPECT_FALSE(form.isVisible());
    // A failed EXPECT does not leave the test, so later tests get the pointer back even then.
    Application = saved;
}

} // namespace
} // namespace vernisel
