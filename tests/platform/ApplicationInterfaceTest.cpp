// The application object through its interface alone (platform/Application.h), on
// the back end of the build: the error display and its hooks, the one message
// display, posted work, timers, the closing rules of the main form and the help
// page's lookup. The same cases run on Qt and, in the Windows build, on Win32.
#include "platform/Application.h"
#include "platform/Form.h"
#include "support/TestApplication.h"
#include "support/TestSupport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vernisel {
namespace {

struct DisplayCase {
    std::string message;
    std::string shown;
};

void PrintTo(const DisplayCase& c, std::ostream* os) {
    *os << '"' << c.message << '"';
}

class ErrorDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(ErrorDisplay, AppendsAFullStopAfterCodesAboveIt) {
    EXPECT_EQ(TApplication::ErrorDisplayText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorDisplay,
    ::testing::Values(DisplayCase{"abc", "abc."}, DisplayCase{"x.", "x."}, DisplayCase{"", ""},
                      DisplayCase{"a)", "a)"}, DisplayCase{"1", "1."}, DisplayCase{"Ж", "Ж."},
                      DisplayCase{"end/", "end/."}, DisplayCase{"dash-", "dash-"},
                      DisplayCase{"quote'", "quote'"}, DisplayCase{"blank ", "blank "},
                      DisplayCase{"'abc' is not a valid integer value",
                                  "'abc' is not a valid integer value."}));

// An application of its own per test; every message box it would show is noted instead.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.SetTitle("Vernisel");
        app.MessageBoxHook = [this](const std::string& caption, const std::string& text) {
            shown.push_back(caption + "|" + text);
        };
    }

    test::TestApplication app;
    std::vector<std::string> shown; // "caption|text" of each message box
};

TEST_F(ApplicationTest, BecomesTheGlobalApplicationWhileItLives) {
    EXPECT_EQ(Application, &app);
    {
        test::TestApplication inner;
        EXPECT_EQ(Application, &inner);
    }
    EXPECT_EQ(Application, &app);
}

TEST_F(ApplicationTest, HandlerErrorGoesToTheDisplayAndEndsTheHandler) {
    bool laterStepRan = false;
    RunHandler([&] {
        throw std::runtime_error("'abc' is not a valid integer value");
        laterStepRan = true;
    });
    EXPECT_FALSE(laterStepRan);
    EXPECT_EQ(shown, std::vector<std::string>{"Vernisel|'abc' is not a valid integer value."});
}

// The program words an error that carries its reason as data; the display's own rule
// (the full stop) still applies to the words.
TEST_F(ApplicationTest, AnErrorIsShownInTheWordsTheProgramGives) {
    app.ErrorWords = [](const std::exception& error) {
        return std::string(error.what()) + ": no descriptor left";
    };
    RunHandler([] { throw std::runtime_error("Cannot create file /a/1.html"); });
    EXPECT_EQ(shown, std::vector<std::string>{
                         "Vernisel|Cannot create file /a/1.html: no descriptor left."});
}

// The handlers the system runs (posted work, a timer's tick, a form's close) take the
// same road to the display as RunHandler, the program's wording included.
TEST_F(ApplicationTest, AnErrorInAHandlerTheSystemRunsIsShownInTheProgramsWords) {
    app.ErrorWords = [](const std::exception& error) {
        return std::string("worded: ") + error.what();
    };
    app.Post([] { throw std::runtime_error("posted"); });
    bool posted = false;
    app.Post([&] { posted = true; });
    app.RunWhile([&] { return !posted; }, nullptr);

    Timer timer;
    timer.OnTimeout = [&] {
        timer.Stop();
        throw std::runtime_error("tick");
    };
    timer.Start(1);
    app.RunWhile([&] { return timer.Active(); }, nullptr);

    app.CreateForm<Form>();
    auto* other = app.CreateForm<Form>();
    other->OnClose = [] { throw std::runtime_error("closing"); };
    other->Show();
    other->Close();

    EXPECT_EQ(shown, (std::vector<std::string>{"Vernisel|worded: posted.", "Vernisel|worded: tick.",
                                               "Vernisel|worded: closing."}));
}

TEST_F(ApplicationTest, HandlerWithoutErrorShowsNothing) {
    bool ran = false;
    RunHandler([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(shown.empty());
}

TEST_F(ApplicationTest, ErrorOfUnknownTypeDoesNotEscapeTheHandler) {
    EXPECT_NO_THROW(RunHandler([] { throw 42; }));
    EXPECT_TRUE(shown.empty());
}

// Every message goes through the one display: the title as caption, questions asked
// through their hooks.
TEST_F(ApplicationTest, MessagesAndQuestionsGoThroughTheOneDisplay) {
    std::vector<std::string> asked;
    app.QuestionHook = [&](const std::string& caption, const std::string& text) {
        asked.push_back(caption + "|" + text);
        return text == "Yes?";
    };
    std::vector<std::string> choices;
    app.ChoiceHook = [&](const std::string& caption, const std::string& text,
                         const std::vector<std::string>& answers, std::size_t defaultAnswer) {
        choices.push_back(caption + "|" + text + "|" + answers.at(defaultAnswer));
        return answers.size() - 1;
    };
    EXPECT_TRUE(app.ShowMessage("Warned", TApplication::MessageKind::Warning));
    EXPECT_TRUE(app.ShowMessage("Told", TApplication::MessageKind::Information));
    app.ShowError("Failed");
    EXPECT_TRUE(app.ShowMessage("Yes?", TApplication::MessageKind::Question));
    EXPECT_FALSE(app.Ask("No?", "Do", "Don't"));
    EXPECT_EQ(app.Choose("Which?", {"One", "Two", "Three"}, 1, 2), 2u);
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Vernisel|Warned", "Vernisel|Told", "Vernisel|Failed."}));
    EXPECT_EQ(asked, (std::vector<std::string>{"Vernisel|Yes?", "Vernisel|No?"}));
    EXPECT_EQ(choices, std::vector<std::string>{"Vernisel|Which?|Two"});
}

// Work posted from other threads runs on the windows' thread, in the order posted, and
// Wake ends the wait of RunWhile once the work says it is done.
TEST_F(ApplicationTest, PostedWorkRunsOnTheWindowsThreadInOrder) {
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

// A stopped timer ticks no more: a slower timer started after it sees three ticks of
// its own and none of the stopped one's, which would come first.
TEST_F(ApplicationTest, TimerRepeatsUntilStopped) {
    Timer timer;
    int ticks = 0;
    timer.OnTimeout = [&] {
        if (++ticks == 3) {
            timer.Stop();
        }
    };
    timer.Start(5);
    EXPECT_TRUE(timer.Active());
    app.RunWhile([&] { return timer.Active(); }, nullptr);
    EXPECT_EQ(ticks, 3);

    Timer later;
    int laterTicks = 0;
    later.OnTimeout = [&] {
        if (++laterTicks == 3) {
            later.Stop();
        }
    };
    later.Start(20);
    app.RunWhile([&] { return later.Active(); }, nullptr);
    EXPECT_EQ(laterTicks, 3);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(shown.empty());
}

using test::CountingForm;

TEST_F(ApplicationTest, FirstFormCreatedIsTheMainForm) {
    EXPECT_EQ(app.MainForm(), nullptr);
    auto* first = app.CreateForm<CountingForm>();
    auto* second = app.CreateForm<CountingForm>();
    EXPECT_EQ(app.MainForm(), first);
    EXPECT_NE(app.MainForm(), second);
}

TEST_F(ApplicationTest, ClosingAnotherFormHidesItAndKeepsTheProgramRunning) {
    app.CreateForm<CountingForm>();
    auto* other = app.CreateForm<CountingForm>();
    other->Show();
    other->Close();
    EXPECT_EQ(other->closes, 1);
    EXPECT_FALSE(other->Visible());
    EXPECT_FALSE(app.Terminated());
    other->Show();
    EXPECT_TRUE(other->Visible()); // the same window shows again
}

TEST_F(ApplicationTest, ClosingTheMainFormEndsTheMessageLoop) {
    auto* main = app.CreateForm<CountingForm>();
    auto* other = app.CreateForm<CountingForm>();
    main->Show();
    other->Show();
    bool handlerFinished = false;
    app.Post([&] {
        main->Close();
        // The loop ends only once the running handler has returned.
        handlerFinished = true;
    });
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(handlerFinished);
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(main->closes, 1);
    EXPECT_EQ(other->closes, 0); // ending the program closes no other window
}

TEST_F(ApplicationTest, ClosingAHiddenMainFormFromAnotherFormsCloseEndsTheProgram) {
    auto* main = app.CreateForm<CountingForm>();
    auto* second = app.CreateForm<CountingForm>();
    second->onClose = [main] { main->Close(); };
    second->Show();
    app.Post([second] { second->Close(); });
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(main->closes, 1);
    EXPECT_EQ(second->closes, 1);
    EXPECT_FALSE(main->Visible());
}

TEST_F(ApplicationTest, ErrorInCloseHandlerIsShownAndTheFormStays) {
    app.CreateForm<CountingForm>();
    auto* other = app.CreateForm<CountingForm>();
    other->onClose = [] { throw std::runtime_error("no"); };
    other->Show();
    other->Close();
    EXPECT_EQ(shown, std::vector<std::string>{"Vernisel|no."});
    EXPECT_TRUE(other->Visible());
}

// OnCloseQuery is asked first: false keeps the form as it was and nothing else runs;
// true lets the form close by the usual rule (the main form ends the program, another
// form hides).
struct CloseQueryCase {
    const char* what;
    bool mainForm;
    bool allowed;
};

void PrintTo(const CloseQueryCase& c, std::ostream* os) {
    *os << c.what;
}

class CloseQuery : public ApplicationTest, public ::testing::WithParamInterface<CloseQueryCase> {};

TEST_P(CloseQuery, DecidesWhetherTheFormCloses) {
    const CloseQueryCase& c = GetParam();
    auto* main = app.CreateForm<CountingForm>();
    auto* other = app.CreateForm<CountingForm>();
    CountingForm* form = c.mainForm ? main : other;
    int asked = 0;
    form->OnCloseQuery = [&] {
        ++asked;
        return c.allowed;
    };
    form->Show();
    form->Close();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(form->closes, c.allowed ? 1 : 0);
    if (!c.mainForm || !c.allowed) {
        EXPECT_EQ(form->Visible(), !c.allowed);
    }
    EXPECT_EQ(app.Terminated(), c.mainForm && c.allowed);
}

INSTANTIATE_TEST_SUITE_P(Forms, CloseQuery,
                         ::testing::Values(CloseQueryCase{"main_form_kept", true, false},
                                           CloseQueryCase{"main_form_closed", true, true},
                                           CloseQueryCase{"other_form_kept", false, false},
                                           CloseQueryCase{"other_form_hidden", false, true}),
                         [](const ::testing::TestParamInfo<CloseQueryCase>& test) {
                             return test.param.what;
                         });

// Paths as this system writes them: the help page's places are formed so.
#if defined(_WIN32)
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

std::string In(const std::string& folder, const std::string& name) {
    return folder + kSeparator + name;
}

// Where F1 looks: the help file, then its name in each search folder, in order, each
// place once; no help file, no places.
TEST_F(ApplicationTest, HelpIsLookedForAtTheHelpFileThenInTheSearchFolders) {
    EXPECT_TRUE(app.HelpFileCandidates().empty());
    app.SetHelpSearchFolders({"beside"});
    EXPECT_TRUE(app.HelpFileCandidates().empty());

    const std::string installed = In(In("usr", "share"), "help.html");
    app.SetHelpFile(installed);
    app.SetHelpSearchFolders({"build", "", In("usr", "share"), "sources"});
    EXPECT_EQ(app.HelpFileCandidates(),
              (std::vector<std::string>{installed, In("build", "help.html"),
                                        In("sources", "help.html")}));
    EXPECT_EQ(app.HelpFile(), installed);
}

// With no page at any place, F1's message says where it looked, one place a line, and
// the help file stays the installed path.
TEST_F(ApplicationTest, HelpFoundNowhereSaysWhereItLooked) {
    test::TempFolder root;
    const std::string installed = root / "usr-share";
    const std::string beside = root / "build";
    test::MakeFolder(installed);
    test::MakeFolder(beside);
    app.SetHelpFile(In(installed, "help.html"));
    app.SetHelpSearchFolders({beside});
    app.SetWords(
        {.helpNotFound = "No help page; looked at:", .helpNotOpened = "", .yes = "", .no = ""});
    app.ShowHelp();
    EXPECT_EQ(shown, std::vector<std::string>{"Vernisel|No help page; looked at:\n" +
                                              In(installed, "help.html") + "\n" +
                                              In(beside, "help.html")});
    EXPECT_EQ(app.HelpFile(), In(installed, "help.html"));
}

TEST_F(ApplicationTest, NoHelpFileSetMeansNoHelp) {
    app.SetHelpSearchFolders({"/nonexistent"});
    app.ShowHelp();
    EXPECT_TRUE(shown.empty());
}

} // namespace
} // namespace vernisel
