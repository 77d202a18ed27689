// Controls through the interface alone (platform/Controls.h), on the back end of the
// build: texts, states, the radio buttons' check, the count field's steps and the
// picture's decoding. The same cases run on Qt and, in the Windows build, on Win32.
#include "builder/CountConversion.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "support/TestApplication.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace vernisel {
namespace {

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.SetTitle("Vernisel");
        app.MessageBoxHook = [this](const std::string&, const std::string& text) {
            shown.push_back(text);
        };
        form = app.CreateForm<Form>();
        form->SetClientSize(300, 200);
    }

    test::TestApplication app;
    Form* form = nullptr;
    std::vector<std::string> shown;
};

TEST_F(ControlsTest, KeepTheirTextsAndStates) {
    std::vector<Control*> controls = {
        form->Add<Button>(Bounds{10, 10, 80, 25}, "Дальше"),
        form->Add<Label>(Bounds{10, 40, 120, 16}, "Подпись «1»"),
        form->Add<RadioButton>(Bounds{10, 60, 120, 20}, "Выбор", true),
    };
    const std::vector<std::string> texts = {"Дальше", "Подпись «1»", "Выбор"};
    form->Show();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        Control* control = controls[i];
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(control->Text(), texts[i]);
        EXPECT_TRUE(control->Enabled());
        EXPECT_TRUE(control->Visible());
        control->SetText("Новый текст");
        EXPECT_EQ(control->Text(), "Новый текст");
        control->SetEnabled(false);
        EXPECT_FALSE(control->Enabled());
        EXPECT_TRUE(control->Visible());
        control->SetVisible(false);
        EXPECT_FALSE(control->Visible());
        control->SetEnabled(true);
        control->SetVisible(true);
        EXPECT_TRUE(control->Enabled());
        EXPECT_TRUE(control->Visible());
    }
}

// Checking one button of a group unchecks the others.
TEST_F(ControlsTest, RadioButtonsOfAGroupCheckOneAtATime) {
    auto* first = form->Add<RadioButton>(Bounds{10, 10, 80, 20}, "first", true);
    auto* second = form->Add<RadioButton>(Bounds{10, 30, 80, 20}, "second");
    auto* third = form->Add<RadioButton>(Bounds{10, 50, 80, 20}, "third");
    form->Show();
    for (const RadioButton* button : {first, second, third}) {
        EXPECT_FALSE(button->Checked()) << button->Text();
    }
    first->SetChecked(true);
    third->SetChecked(true);
    EXPECT_FALSE(first->Checked());
    EXPECT_FALSE(second->Checked());
    EXPECT_TRUE(third->Checked());
}

// A button that starts a group starts a new one: the groups of a form are apart. A
// checked button is unchecked when told so, leaving its group with none.
TEST_F(ControlsTest, RadioButtonGroupsAreApart) {
    auto* a1 = form->Add<RadioButton>(Bounds{10, 10, 80, 20}, "a1", true);
    auto* a2 = form->Add<RadioButton>(Bounds{10, 30, 80, 20}, "a2");
    auto* b1 = form->Add<RadioButton>(Bounds{100, 10, 80, 20}, "b1", true);
    auto* b2 = form->Add<RadioButton>(Bounds{100, 30, 80, 20}, "b2");
    form->Show();
    a1->SetChecked(true);
    b2->SetChecked(true);
    a2->SetChecked(true);
    EXPECT_FALSE(a1->Checked());
    EXPECT_TRUE(a2->Checked());
    EXPECT_FALSE(b1->Checked());
    EXPECT_TRUE(b2->Checked());
    a2->SetChecked(false);
    EXPECT_FALSE(a2->Checked());
    EXPECT_TRUE(b2->Checked());
}

TEST_F(ControlsTest, AMemoShowsItsLinesOneUnderTheOther) {
    auto* memo = form->Add<Memo>(Bounds{10, 10, 200, 60}, std::vector<std::string>{"Один", "Два"});
    const std::string text = memo->Text();
    // The line break is the system's own ("\n" or "\r\n").
    EXPECT_TRUE(text == "Один\nДва" || text == "Один\r\nДва") << text;
}

// The count field starts at 0 and steps from the count its text converts to, as the
// pages would be made for, with no limit; its change handler hears every change.
struct StepCase {
    const char* text;
    int delta;
    const char* after;
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << '"' << c.text << "\" " << c.delta;
}

class SpinEditSteps : public ControlsTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(SpinEditSteps, StepFromTheCountTheTextConvertsTo) {
    auto* edit = form->Add<SpinEdit>(Bounds{10, 10, 80, 22}, TryStrToInt);
    EXPECT_EQ(edit->Text(), "0");
    edit->SetText(GetParam().text);
    EXPECT_EQ(edit->Text(), GetParam().text);
    int changes = 0;
    edit->OnChange = [&] { ++changes; };
    edit->StepBy(GetParam().delta);
    EXPECT_EQ(edit->Text(), GetParam().after);
    EXPECT_EQ(changes, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SpinEditSteps,
    ::testing::Values(StepCase{"0", 1, "1"}, StepCase{"0", -1, "-1"}, StepCase{"$10", 1, "17"},
                      StepCase{"0x10", -1, "15"}, StepCase{"  12", 1, "13"},
                      StepCase{"+7", -1, "6"}, StepCase{"2147483647", 1, "2147483648"},
                      StepCase{"-2147483648", -1, "-2147483649"},
                      // Texts the count conversion refuses step from 0, as any non-number.
                      StepCase{"abc", 1, "1"}, StepCase{"", -1, "-1"}, StepCase{"12 ", 1, "1"},
                      StepCase{"2147483648", -1, "-1"}, StepCase{"１２", 1, "1"}));

TEST_F(ControlsTest, AnErrorInTheCountFieldsChangeHandlerGoesToTheDisplay) {
    auto* edit = form->Add<SpinEdit>(Bounds{10, 10, 80, 22}, TryStrToInt);
    edit->OnChange = [] { throw std::runtime_error("not a count"); };
    edit->SetText("5");
    edit->StepBy(1);
    EXPECT_EQ(edit->Text(), "6");
    EXPECT_EQ(shown, (std::vector<std::string>{"not a count.", "not a count."}));
}

// A JPEG as the About window shows one; bad data leaves no picture.
TEST_F(ControlsTest, PictureDecodesAJpegAndRefusesBadData) {
    const std::string good = test::ReadFile(VERNISEL_ABOUT_PHOTO);
    const std::string stray = test::ReadFile(test::TestDataPath("stray-bytes-between-markers.jpg"));
    ASSERT_GT(good.size(), 1000u);
    const struct {
        const char* what;
        std::string data;
        bool decodes;
    } cases[] = {
        {"whole", good, true},
        {"stray bytes between markers", stray, true},
        {"cut in half", good.substr(0, good.size() / 2), false},
        {"header only", good.substr(0, 200), false},
        {"empty", "", false},
        {"not a JPEG", "GIF89a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* picture = form->Add<Picture>(Bounds{0, 0, 10, 10});
        EXPECT_FALSE(picture->HasPicture());
        EXPECT_EQ(picture->LoadJpeg(c.data), c.decodes);
        EXPECT_EQ(picture->HasPicture(), c.decodes);
    }
    // A picture that does not decode takes the place of one that did.
    auto* picture = form->Add<Picture>(Bounds{0, 0, 10, 10});
    ASSERT_TRUE(picture->LoadJpeg(good));
    EXPECT_FALSE(picture->LoadJpeg(good.substr(0, good.size() / 2)));
    EXPECT_FALSE(picture->HasPicture());
}

} // namespace
} // namespace vernisel
