// Forms through the interface alone (platform/Form.h), on the back end of the build:
// caption, showing and hiding, where the keyboard's focus goes, and the progress
// window's closing rule. The same cases run on Qt and, in the Windows build, on Win32.
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/ProgressWindow.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

namespace vernisel {
namespace {

class FormTest : public ::testing::Test {
protected:
    void SetUp() override { app.SetTitle("Vernisel"); }

    test::TestApplication app;
};

TEST_F(FormTest, KeepsItsCaptionAndShowsAndHides) {
    auto* form = app.CreateForm<Form>();
    form->SetClientSize(200, 100);
    form->SetCaption("Окно «1»");
    EXPECT_EQ(form->Caption(), "Окно «1»");
    EXPECT_FALSE(form->Visible());
    form->Show();
    EXPECT_TRUE(form->Visible());
    form->Hide();
    EXPECT_FALSE(form->Visible());
}

// Three buttons with a label between the first two, which takes no focus, and a group
// of two radio buttons at the end.
struct FocusForm : Form {
    FocusForm() {
        SetClientSize(300, 200);
        first = Add<Button>(Bounds{10, 10, 80, 25}, "1");
        Add<Label>(Bounds{10, 40, 80, 16}, "label");
        second = Add<Button>(Bounds{10, 60, 80, 25}, "2");
        third = Add<Button>(Bounds{10, 90, 80, 25}, "3");
        yes = Add<RadioButton>(Bounds{10, 120, 80, 20}, "yes", true);
        no = Add<RadioButton>(Bounds{10, 145, 80, 20}, "no");
    }
    Button* first;
    Button* second;
    Button* third;
    RadioButton* yes;
    RadioButton* no;
};

// The Tab keys' way: the controls that take the focus in the order they were made, a
// radio group entered at its checked button, round from the last to the first.
TEST_F(FormTest, FocusGoesThroughTheTabStopsInOrder) {
    auto* form = app.CreateForm<FocusForm>();
    form->no->SetChecked(true);
    form->Show();
    EXPECT_EQ(form->FocusedControl(), form->first);
    EXPECT_TRUE(form->first->Focused());
    const Control* forward[] = {form->second, form->third, form->no, form->first};
    for (const Control* expected : forward) {
        EXPECT_TRUE(form->FocusNext(true));
        EXPECT_EQ(form->FocusedControl(), expected) << expected->Text();
    }
    EXPECT_TRUE(form->FocusNext(false));
    EXPECT_EQ(form->FocusedControl(), form->no);
    EXPECT_FALSE(form->first->Focused());
}

// A control disabled or hidden while it has the focus hands it on to the next one, as
// a dialog does; with none left, the form keeps it itself.
TEST_F(FormTest, AControlThatGoesHandsTheFocusOn) {
    auto* form = app.CreateForm<FocusForm>();
    form->yes->SetChecked(true);
    form->Show();
    form->second->SetFocus();
    ASSERT_EQ(form->FocusedControl(), form->second);
    form->second->SetEnabled(false);
    EXPECT_FALSE(form->second->Enabled());
    EXPECT_EQ(form->FocusedControl(), form->third);
    form->third->SetVisible(false);
    EXPECT_FALSE(form->third->Visible());
    EXPECT_EQ(form->FocusedControl(), form->yes);
    form->no->SetEnabled(false);
    form->yes->SetEnabled(false);
    EXPECT_EQ(form->FocusedControl(), form->first); // round to the first
    form->first->SetEnabled(false);
    EXPECT_EQ(form->FocusedControl(), nullptr);
    EXPECT_FALSE(form->FocusNext(true));
    // Back, the controls take the focus again; a form shown again keeps where it was.
    form->third->SetVisible(true);
    EXPECT_TRUE(form->FocusNext(true));
    EXPECT_EQ(form->FocusedControl(), form->third);
    form->Hide();
    form->Show();
    EXPECT_EQ(form->FocusedControl(), form->third);
}

TEST_F(FormTest, AControlWithoutTheFocusGoesQuietly) {
    auto* form = app.CreateForm<FocusForm>();
    form->Show();
    form->third->SetEnabled(false);
    form->second->SetVisible(false);
    EXPECT_EQ(form->FocusedControl(), form->first);
    EXPECT_TRUE(form->FocusNext(true));
    EXPECT_EQ(form->FocusedControl(), form->yes); // no radio checked: the group's first
}

// The button, Esc or the close box ask for a stop and nothing else: the window stays
// until its owner finishes it. Close takes the close box's road.
TEST_F(FormTest, TheProgressWindowOnlyAsksToStopUntilItIsFinished) {
    app.CreateForm<Form>();
    ProgressWindow window;
    int stops = 0;
    window.OnStopRequested = [&] { ++stops; };
    window.SetOperation("Копирование…");
    window.SetFraction(250);
    window.Show();
    window.Close();
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(window.Visible());
    EXPECT_FALSE(app.Terminated());
    window.Finish();
    EXPECT_FALSE(window.Visible());
    EXPECT_EQ(stops, 1);
}

} // namespace
} // namespace vernisel
