// The closing rules: the program ends when the main window closes, whichever way, and
// closing any other window only hides it.
#include "WindowsFixture.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"
#include "windows/Unit3.h"

#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>

namespace vernisel::test {
namespace {

using LifecycleTest = WindowsTest;

TEST_F(LifecycleTest, WhatEndsTheProgramAndWhatOnlyHides) {
    struct Case {
        const char* name;
        bool goOn; // first through "Дальше" to the collection window
        // Reads Form1, Form2 and Form3 when it is called, not when the table is built, so it
        // reaches the windows that SetUp has made for its own pass.
        std::function<void()> close;
        bool ends;
    };
    const Case cases[] = {
        {"close box of the folder window", false, [] { qt::Widget(Form1)->close(); }, true},
        {"\"Выход\" in the folder window", false,
         [] { qt::Action(Form1->PopupMenu1, Form1->N3)->trigger(); }, true},
        {"close box of the collection window", true, [] { qt::Widget(Form2)->close(); }, true},
        {"close box of the collection window after a start page", true,
         [] {
             // Writes a start page first, so that closing is also tried with an album begun but
             // «Готово» not pressed: the program still ends, without a message.
             TypeCount("1");
             QTest::mouseClick(qt::Widget(Form2->Button2), Qt::LeftButton);
             qt::Widget(Form2)->close();
         },
         true},
        {"\"Выход\" in the collection window", true,
         [] { qt::Widget(Form2)->PopupMenu()->actions().value(1)->trigger(); }, true},
        {"close box of the About window", false,
         [] {
             // The trigger returns while the About window is still open, which lets the next line
             // close it.
             qt::Action(Form1->PopupMenu1, Form1->N2)->trigger();
             qt::Widget(Form3)->close();
         },
         false},
        {"Esc in the About window over the collection window", true,
         [] {
             qt::Action(Form1->PopupMenu1, Form1->N2)->trigger();
             QTest::keyClick(qt::Widget(Form3), Qt::Key_Escape);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Terminated() must start out false for each case, so every pass gets a program of its
        // own. TearDown comes first because the fixture's SetUp has already run.
        TearDown();
        SetUp();
        if (c.goOn) {
            ChooseFolders(MakeFolderWithAPhoto("photos"), MakeFolder("album"));
            ImportAndGoOn();
        }
        // Read before closing, since it is what the checks below compare with: true in the cases
        // that went on through «Дальше», false in the others.
        const bool collectionShown = qt::Widget(Form2)->isVisible();
        c.close();
        EXPECT_EQ(Application->Terminated(), c.ends);
        EXPECT_FALSE(qt::Widget(Form3)->isVisible());
        // Closing never brings up the collection window; closing the About window
        // leaves the working window as it was.
        if (!collectionShown) {
            EXPECT_FALSE(qt::Widget(Form2)->isVisible());
        }
        // Where the program ends, it is left open whether the collection window still counts as
        // visible.
        if (!c.ends) {
            EXPECT_EQ(qt::Widget(Form2)->isVisible(), collectionShown);
        }
        EXPECT_TRUE(shown_.empty());
    }
}

TEST_F(LifecycleTest, TheMessageLoopEndsWhenTheMainWindowCloses) {
    // Queued before Run(), which does not return until the loop ends; the timer fires once the
    // loop turns. If «Выход» failed to end the loop, the test would hang here.
    QTimer::singleShot(0, [] { qt::Action(Form1->PopupMenu1, Form1->N3)->trigger(); });
    EXPECT_EQ(Application->Run(), 0);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(qt::Widget(Form2)->isVisible());
}

} // namespace
} // namespace vernisel::test
