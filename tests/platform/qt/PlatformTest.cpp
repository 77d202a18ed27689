// The platform layer's interface as the windows use it, where it needs Qt to look: the
// controls' places and clicks, the long-work loop's input hold-off and the progress
// window's widgets. The cases that need the interface alone are in tests/platform, run
// on both back ends.
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/ProgressWindow.h"
#include "platform/qt/Native.h"
#include "platform/qt/ProgressWindow.h"
#include "support/TestApplication.h"

#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace vernisel {
namespace {

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { app.SetTitle("Vernisel"); }

    test::TestApplication app;
};

struct ButtonForm : Form {
    ButtonForm() {
        SetClientSize(200, 100);
        button = Add<Button>(Bounds{10, 10, 80, 25}, "Go");
        button->OnClick = [this] { ++clicks; };
    }
    Button* button;
    int clicks = 0;
};

TEST_F(PlatformTest, ControlsSitAtTheirPlaceWithTheirTexts) {
    auto* form = app.CreateForm<ButtonForm>();
    form->SetCaption("Окно");
    auto* label = form->Add<Label>(Bounds{10, 40, 120, 16}, "Подпись");
    EXPECT_EQ(form->Caption(), "Окно");
    EXPECT_EQ(qt::Widget(form)->windowTitle(), QString::fromUtf8("Окно"));
    EXPECT_EQ(qt::Widget(form->button)->geometry(), QRect(10, 10, 80, 25));
    EXPECT_EQ(form->button->Text(), "Go");
    EXPECT_EQ(label->Text(), "Подпись");
    form->button->SetEnabled(false);
    EXPECT_FALSE(qt::Widget(form->button)->isEnabled());
    QTest::mouseClick(qt::Widget(form->button), Qt::LeftButton);
    EXPECT_EQ(form->clicks, 0);
    form->button->SetEnabled(true);
    QTest::mouseClick(qt::Widget(form->button), Qt::LeftButton);
    EXPECT_EQ(form->clicks, 1);
}

// While long work runs, only the allowed form takes input; the others' clicks are
// dropped, not kept for later.
TEST_F(PlatformTest, RunWhileTakesInputOnlyOnTheAllowedForm) {
    auto* blocked = app.CreateForm<ButtonForm>();
    auto* allowed = app.CreateForm<ButtonForm>();
    blocked->Show();
    allowed->Show();
    bool done = false;
    Timer clicker;
    clicker.OnTimeout = [&] {
        clicker.Stop();
        QTest::mouseClick(qt::Widget(blocked->button), Qt::LeftButton);
        QTest::mouseClick(qt::Widget(allowed->button), Qt::LeftButton);
        done = true;
    };
    clicker.Start(10);
    app.RunWhile([&] { return !done; }, allowed);
    app.ProcessMessages();
    EXPECT_EQ(blocked->clicks, 0);
    EXPECT_EQ(allowed->clicks, 1);
    // Afterwards the form takes clicks again.
    QTest::mouseClick(qt::Widget(blocked->button), Qt::LeftButton);
    EXPECT_EQ(blocked->clicks, 1);
}

// The progress window shows what its owner sets; the button, Esc and the close box ask
// for a stop and nothing else, until the owner finishes it.
TEST_F(PlatformTest, ProgressWindowShowsItsTextsAndOnlyAsksToStop) {
    ProgressWindow window;
    int stops = 0;
    window.OnStopRequested = [&] { ++stops; };
    window.SetOperation("Копирование…");
    window.SetCount("Обработано файлов: 1 из 3");
    window.SetAmount("Скопировано: 1,0 КБ");
    window.SetTimeLeft("Осталось около 5 с");
    window.SetCancelText("Отмена");
    window.SetFraction(250);
    window.ShowItemLines(false);
    window.Show();
    qt::ProgressWindow* widget = qt::Widget(&window);
    EXPECT_EQ(widget->OperationLabel()->text(), QString::fromUtf8("Копирование…"));
    EXPECT_EQ(widget->CountLabel()->text(), QString::fromUtf8("Обработано файлов: 1 из 3"));
    EXPECT_EQ(widget->TimeLeftLabel()->text(), QString::fromUtf8("Осталось около 5 с"));
    EXPECT_EQ(widget->Bar()->value(), 250);
    EXPECT_FALSE(widget->ItemLabel()->isVisible());
    EXPECT_FALSE(widget->AmountLabel()->isVisible());

    QTest::mouseClick(widget->CancelButton(), Qt::LeftButton);
    QTest::keyClick(widget, Qt::Key_Escape);
    widget->close();
    EXPECT_EQ(stops, 3);
    EXPECT_TRUE(window.Visible());

    window.SetCancelEnabled(false);
    EXPECT_FALSE(widget->CancelButton()->isEnabled());
    window.Finish();
    EXPECT_FALSE(window.Visible());
    // Finished, the window asks for no stop any more.
    widget->close();
    EXPECT_EQ(stops, 3);
}

} // namespace
} // namespace vernisel
