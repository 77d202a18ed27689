// A form's closing rules, the same whichever road closes it: Close(), or the system's
// close (the close box, Alt+F4).
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/qt/Native.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace vernisel {
namespace {

enum class Answer { NotAsked, Yes, No, Fails };

struct ClosingCase {
    const char* what;
    Answer query;      // what OnCloseQuery does
    bool closeAgain;   // OnClose closes the form once more
    bool closeFails;   // OnClose raises an error, after closing again when it does
    bool closes;       // the form is hidden after
    int closeRuns;     // how often OnClose ran
    const char* shown; // the error display's text, "" for none
};

void PrintTo(const ClosingCase& c, std::ostream* os) {
    *os << c.what;
}

class FormClosing : public ::testing::TestWithParam<ClosingCase> {
protected:
    test::TestApplication app;
};

TEST_P(FormClosing, RunsTheSameRulesOnEveryRoad) {
    const ClosingCase& c = GetParam();
    app.CreateForm<Form>(); // the main form; the one closed here is another
    auto* form = app.CreateForm<Form>();
    std::vector<std::string> shown;
    app.MessageBoxHook = [&](const std::string&, const std::string& text) {
        shown.push_back(text);
    };
    if (c.query != Answer::NotAsked) {
        form->OnCloseQuery = [&c] {
            if (c.query == Answer::Fails) {
                throw std::runtime_error("Cannot ask");
            }
            return c.query == Answer::Yes;
        };
    }
    int closeRuns = 0;
    form->OnClose = [&] {
        ++closeRuns;
        if (c.closeAgain) {
            EXPECT_FALSE(form->Close()); // the outer close decides
        }
        if (c.closeFails) {
            throw std::runtime_error("Cannot close");
        }
    };
    const std::vector<std::string> expectedShown =
        *c.shown != '\0' ? std::vector<std::string>{c.shown} : std::vector<std::string>{};

    struct Road {
        const char* what;
        std::function<bool()> close; // true when the road reports the form closed
    };
    const Road roads[] = {
        {"Close()", [form] { return form->Close(); }},
        {"the close box", [form] { return qt::Widget(form)->close(); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        closeRuns = 0;
        shown.clear();
        form->Show();
        EXPECT_EQ(road.close(), c.closes);
        EXPECT_EQ(form->Visible(), !c.closes);
        EXPECT_EQ(closeRuns, c.closeRuns);
        EXPECT_EQ(shown, expectedShown);
        EXPECT_FALSE(app.Terminated());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormClosing,
    ::testing::Values(
        ClosingCase{"nothing asked", Answer::NotAsked, false, false, true, 1, ""},
        ClosingCase{"asked, yes", Answer::Yes, false, false, true, 1, ""},
        ClosingCase{"asked, no", Answer::No, false, false, false, 0, ""},
        ClosingCase{"the question fails", Answer::Fails, false, false, false, 0, "Cannot ask."},
        ClosingCase{"the close handler fails", Answer::NotAsked, false, true, false, 1,
                    "Cannot close."},
        ClosingCase{"closed again from its close handler", Answer::Yes, true, false, true, 1, ""},
        ClosingCase{"closed again, then the close handler fails", Answer::NotAsked, true, true,
                    false, 1, "Cannot close."}));

} // namespace
} // namespace vernisel
