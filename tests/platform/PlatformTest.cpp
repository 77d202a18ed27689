// The platform layer's interface as the windows use it, on Qt: forms and their
// controls, the long-work loop with its input hold-off, posted work, timers, the
// progress window and the one message display.
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/ProgressWindow.h"
#include "platform/qt/Native.h"
#include "platform/qt/ProgressWindow.h"

#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace vernisel {
namespace {

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { app.SetTitle("Vernisel"); }

    int argc = 1;
    char name[8] = "tests";
    char* argv[2] = {name, nullptr};
    TApplication app{argc, argv};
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

// Work posted from other threads runs on the windows' thread, in the order posted, and
// Wake ends the wait of RunWhile once the work says it is done.
TEST_F(PlatformTest, PostedWorkRunsOnTheWindowsThreadInOrder) {
    const std::thread::id windows = std::this_thread::get_id();
    std::vector<int> ran;
    bool allOnWindowsThread = true;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i) {
            app.Post([&, i] {
                allOnWindowsThread = allOnWindowsThread && std::this_thread::get_id() == windows;
                ran.push_back(i);
            });
        }
        app.Post([&] { finished = true; });
        app.Wake();
    });
    app.RunWhile([&] { return !finished; }, nullptr);
    worker.join();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(allOnWindowsThread);
}

TEST_F(PlatformTest, TimerRepeatsUntilStoppedAndAnErrorGoesToTheDisplay) {
    std::vector<std::string> shown;
    app.MessageBoxHook = [&](const std::string&, const std::string& text) {
        shown.push_back(text);
    };
    Timer timer;
    int ticks = 0;
    timer.OnTimeout = [&] {
        if (++ticks == 3) {
            timer.Stop();
            throw std::runtime_error("third tick");
        }
    };
    timer.Start(5);
    EXPECT_TRUE(timer.Active());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !timer.Active(); }, 120000));
    QTest::qWait(50);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(shown, (std::vector<std::string>{"third tick."}));
}

// Every message goes through the one display: the title as caption, questions asked
// with their own buttons' words.
TEST_F(PlatformTest, MessagesAndQuestionsGoThroughTheOneDisplay) {
    std::vector<std::string> shown;
    std::vector<std::string> asked;
    app.MessageBoxHook = [&](const std::string& caption, const std::string& text) {
        shown.push_back(caption + "|" + text);
    };
    app.QuestionHook = [&](const std::string& caption, const std::string& text) {
        asked.push_back(caption + "|" + text);
        return text == "Yes?";
    };
    EXPECT_TRUE(app.ShowMessage("Warned", TApplication::MessageKind::Warning));
    app.ShowError("Failed");
    EXPECT_TRUE(app.ShowMessage("Yes?", TApplication::MessageKind::Question));
    EXPECT_FALSE(app.Ask("No?", "Do", "Don't"));
    EXPECT_EQ(shown, (std::vector<std::string>{"Vernisel|Warned", "Vernisel|Failed."}));
    EXPECT_EQ(asked, (std::vector<std::string>{"Vernisel|Yes?", "Vernisel|No?"}));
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
