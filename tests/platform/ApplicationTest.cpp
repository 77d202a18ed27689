/*
 * Checks the application object on its Qt back end: how an error thrown in a handler reaches the
 * message display, how closing forms ends or keeps the program, and which help page F1 opens. A
 * test throws inside RunHandler or a form's close handler and reads the outcome from
 * MessageBoxHook, which takes the place of a real box. The message loop tests queue their action
 * with a zero timer before calling Run, since Run returns only once the program ends. The F1 tests
 * send real key events to the form's Qt widget and read the requested addresses from a FakeOpener,
 * which has to exist before the key is pressed.
 */
#include "platform/Application.h"

#include "platform/Form.h"
#include "platform/qt/Native.h"
#include "support/QtTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

namespace vernisel {
namespace {

// One row of the full stop rule: the raw message and the text the display should make of it.
struct DisplayCase {
    std::string message;
    std::string shown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DisplayCase; it makes a failing case print its message.
void PrintTo(const DisplayCase& c, std::ostream* os) {
    *os << '"' << c.message << '"';
}

class ErrorDisplay : public ::testing::TestWithParam<DisplayCase> {};

// The last character decides. The codes of ' (0x27), blank (0x20), ) (0x29) and - (0x2D) lie below
// that of the full stop (0x2E), so nothing is added, while / (0x2F) and 1 (0x31) lie above it and
// gain one. An empty message stays empty. "Ж" ends in the UTF-8 byte 0x96, which is negative where
// char is signed, so the comparison has to treat it as unsigned to give "Ж.".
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

// An application of its own per test, on the test's QApplication.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override { app.SetTitle("Vernisel"); }

    // The argument data is declared before app because members are built in order and destroyed in
    // reverse, so it is ready for the constructor and outlives the application. As in main, argv
    // ends with a null pointer that argc does not count.
    int argc = 1;
    char name[8] = "tests";
    char* argv[2] = {name, nullptr};
    TApplication app{argc, argv};
};

TEST_F(ApplicationTest, BecomesTheGlobalApplicationWhileItLives) {
    EXPECT_EQ(Application, &app);
}

TEST_F(ApplicationTest, HandlerErrorGoesToTheDisplayAndEndsTheHandler) {
    QStringList captions, texts;
    app.MessageBoxHook = [&](const std::string& caption, const std::string& text) {
        captions << QString::fromStdString(caption);
        texts << QString::fromStdString(text);
    };
    bool laterStepRan = false;
    // The throw leaves the lambda at once, so the flag can stay false only if the rest of the
    // handler is skipped; RunHandler itself returns normally, or the checks below would not be
    // reached.
    RunHandler([&] {
        throw std::runtime_error("'abc' is not a valid integer value");
        laterStepRan = true;
    });
    EXPECT_FALSE(laterStepRan);
    EXPECT_EQ(captions, QStringList{"Vernisel"});
    EXPECT_EQ(texts, QStringList{"'abc' is not a valid integer value."});
}

// The program words an error that carries its reason as data; the display's own rule
// (the full stop) still applies to the words.
TEST_F(ApplicationTest, AnErrorIsShownInTheWordsTheProgramGives) {
    QStringList texts;
    app.MessageBoxHook = [&](const std::string&, const std::string& text) {
        texts << QString::fromStdString(text);
    };
    app.ErrorWords = [](const std::exception& error) {
        return std::string(error.what()) + ": no descriptor left";
    };
    RunHandler([] { throw std::runtime_error("Cannot create file /a/1.html"); });
    EXPECT_EQ(texts, QStringList{"Cannot create file /a/1.html: no descriptor left."});
}

TEST_F(ApplicationTest, HandlerWithoutErrorShowsNothing) {
    int shown = 0;
    app.MessageBoxHook = [&](const std::string&, const std::string&) { ++shown; };
    bool ran = false;
    RunHandler([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(shown, 0);
}

TEST_F(ApplicationTest, ErrorOfUnknownTypeDoesNotEscapeTheHandler) {
    // An int is no std::exception and has no what() to show. No hook is set here, so a box opened
    // for it would be a real modal one and would hold up the test.
    EXPECT_NO_THROW(RunHandler([] { throw 42; }));
}

// No MessageBoxHook is set, so the error opens a real QMessageBox and RunHandler does not return
// until that box is closed.
TEST_F(ApplicationTest, RealMessageBoxHasStopIconCaptionTextAndOneOkButton) {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton*> buttons;
    bool closed = false;
    // The box is modal: a timer inspects it from inside its own loop and then presses OK.
    std::function<void()> inspect = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The box may not be up yet when the timer fires, so the check repeats every 10 ms. It is
        // a std::function so that it can name itself here.
        if (box == nullptr) {
            QTimer::singleShot(10, inspect);
            return;
        }
        // Everything is copied out before the click, because the click ends the box.
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->buttons();
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
            closed = true;
        } else {
            // Without an OK button the box is still dismissed, so the test fails on closed instead
            // of hanging.
            box->reject();
        }
    };
    // Queued before RunHandler, which blocks; the timer then fires inside the box's own event
    // loop.
    QTimer::singleShot(0, inspect);
    RunHandler([] { throw std::runtime_error("Cannot create file //wwws/1.html"); });
    EXPECT_TRUE(closed);
    EXPECT_EQ(caption, "Vernisel");
    EXPECT_EQ(text, "Cannot create file //wwws/1.html.");
    EXPECT_EQ(icon, QMessageBox::Critical);
    // Only the number of buttons is used by now: they belong to the box, so the stored pointers
    // may no longer be valid.
    EXPECT_EQ(buttons.size(), 1);
}

// A form that counts its closes. Tests set the lower-case onClose and leave OnClose alone, as
// replacing that would lose the count. The count goes up before onClose runs, so a close whose
// handler throws is counted too.
class CountingForm : public Form {
public:
    CountingForm() {
        OnClose = [this] {
            ++closes;
            if (onClose) {
                onClose();
            }
        };
    }
    int closes = 0;
    std::function<void()> onClose;
};

// Neither form is shown: the order of creation alone decides which is the main one.
TEST_F(ApplicationTest, FirstFormCreatedIsTheMainForm) {
    auto* first = app.CreateForm<CountingForm>();
    auto* second = app.CreateForm<CountingForm>();
    EXPECT_EQ(app.MainForm(), first);
    EXPECT_NE(app.MainForm(), second);
}

TEST_F(ApplicationTest, ClosingAnotherFormHidesItAndKeepsTheProgramRunning) {
    // Takes the role of main form; without it, other would be the main form and closing it would
    // end the program.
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
    bool handlerFinished = false;
    // Fires once Run is processing events, so the main form is closed from within a running
    // handler.
    QTimer::singleShot(0, [&] {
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
    // The closes nest: the second form's handler closes the main form, which was never shown. If
    // closing a hidden main form did nothing, Run would not return.
    second->onClose = [main] { main->Close(); };
    second->Show();
    QTimer::singleShot(0, [second] { second->Close(); });
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(main->closes, 1);
    EXPECT_EQ(second->closes, 1);
    EXPECT_FALSE(main->Visible());
}

TEST_F(ApplicationTest, ErrorInCloseHandlerIsShownAndTheFormStays) {
    app.CreateForm<CountingForm>();
    auto* other = app.CreateForm<CountingForm>();
    QStringList texts;
    app.MessageBoxHook = [&](const std::string&, const std::string& text) {
        texts << QString::fromStdString(text);
    };
    other->onClose = [] { throw std::runtime_error("no"); };
    other->Show();
    // The exception does not come out of Close; it reaches the display as "no" with its full stop,
    // and the form is not hidden.
    other->Close();
    EXPECT_EQ(texts, QStringList{"no."});
    EXPECT_TRUE(other->Visible());
}

TEST_F(ApplicationTest, F1OnAFormWithHelpContextOpensTheHelpFile) {
    test::TempFolder installed;
    const std::string page = installed / "help.html";
    test::WriteFile(page, "<html></html>");
    const test::FakeOpener desktop;
    app.SetHelpFile(page);
    auto* form = app.CreateForm<CountingForm>();
    QTest::keyClick(qt::Widget(form), Qt::Key_F1);
    // That nothing happens cannot be polled for, so the test waits a fixed time. The exact
    // one-entry list at the end would also reveal a late opening from this first key press.
    QTest::qWait(200);
    EXPECT_TRUE(desktop.Opened().isEmpty()); // no help context yet
    form->SetHelpContext(1);
    QTest::keyClick(qt::Widget(form), Qt::Key_F1);
    ASSERT_TRUE(test::WaitFor([&] { return !desktop.Opened().isEmpty(); }));
    EXPECT_EQ(desktop.Opened(), QList<QUrl>{QUrl::fromLocalFile(QFile::decodeName(page.c_str()))});
}

// Which of the three places hold a help page, and which one F1 opens.
struct HelpCase {
    // Serves as the test's name suffix as well, so it must be unique and hold only letters, digits
    // and underscores.
    const char* what;
    bool installed;
    bool besideProgram;
    bool inSources;
    const char* opened; // "installed", "beside", "sources", or "" for none
};

void PrintTo(const HelpCase& c, std::ostream* os) {
    *os << c.what;
}

// Does not use the ApplicationTest fixture; the test body builds its own application from local
// argument data, again declared before it.
class HelpLookup : public ::testing::TestWithParam<HelpCase> {};

TEST_P(HelpLookup, OpensTheFirstPageThatExistsOrSaysWhereItLooked) {
    int argc = 1;
    char name[] = "tests";
    char* argv[] = {name, nullptr};
    TApplication app(argc, argv);
    app.SetTitle("Vernisel");
    test::TempFolder root;
    // The keys are the same words as in HelpCase::opened, so the expected page is found by looking
    // that word up here.
    const std::map<std::string, std::string> folders = {{"installed", root / "usr-share"},
                                                        {"beside", root / "build"},
                                                        {"sources", root / "src-resources"}};
    const std::map<std::string, bool> present = {{"installed", GetParam().installed},
                                                 {"beside", GetParam().besideProgram},
                                                 {"sources", GetParam().inSources}};
    // All three folders are created, even those without a page, so what varies between cases is
    // the file and not its folder.
    for (const auto& [place, folder] : folders) {
        test::MakeFolder(folder);
        if (present.at(place)) {
            test::WriteFile(folder + "/help.html", "<html>" + place + "</html>");
        }
    }
    const auto path = [&](const std::string& place) {
        return QFile::decodeName((folders.at(place) + "/help.html").c_str());
    };
    app.SetHelpFile(path("installed").toStdString());
    // The order matters: the installed path is tried first, then these two as listed. In
    // "build_folder" both hold a page and the one beside the program wins.
    app.SetHelpSearchFolders({folders.at("beside"), folders.at("sources")});
    app.SetWords(
        {.helpNotFound = "No help page; looked at:", .helpNotOpened = "", .yes = "", .no = ""});
    QStringList captions, texts;
    app.MessageBoxHook = [&](const std::string& caption, const std::string& text) {
        captions << QString::fromStdString(caption);
        texts << QString::fromStdString(text);
    };
    const test::FakeOpener desktop;
    auto* form = app.CreateForm<CountingForm>();
    form->SetHelpContext(1);
    QTest::keyClick(qt::Widget(form), Qt::Key_F1);

    // The help file stays the installed path whatever is found.
    EXPECT_EQ(app.HelpFile(), path("installed").toStdString());
    const std::string opened = GetParam().opened;
    if (!opened.empty()) {
        // The opening may come after the key press has returned, so it is waited for.
        ASSERT_TRUE(test::WaitFor([&] { return !desktop.Opened().isEmpty(); }));
        EXPECT_EQ(desktop.Opened(), QList<QUrl>{QUrl::fromLocalFile(path(opened))});
        EXPECT_TRUE(texts.isEmpty());
    } else {
        EXPECT_TRUE(desktop.Opened().isEmpty());
        // Stops the test here if there is no message, as texts[0] would then be out of range.
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(captions, QStringList{"Vernisel"});
        // The words handed in, then every place looked at, one a line, in order.
        EXPECT_EQ(texts[0], "No help page; looked at:\n" + path("installed") + "\n" +
                                path("beside") + "\n" + path("sources"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, HelpLookup,
    ::testing::Values(HelpCase{"everywhere", true, true, true, "installed"},
                      HelpCase{"installed_only", true, false, false, "installed"},
                      HelpCase{"build_folder", false, true, true, "beside"},
                      HelpCase{"source_tree", false, false, true, "sources"},
                      HelpCase{"nowhere", false, false, false, ""}),
    [](const ::testing::TestParamInfo<HelpCase>& test) { return test.param.what; });

TEST_F(ApplicationTest, NoHelpFileSetMeansNoHelp) {
    int shown = 0;
    app.MessageBoxHook = [&](const std::string&, const std::string&) { ++shown; };
    const test::FakeOpener desktop;
    // A search folder alone gives nothing to look for, since the page's name comes from the help
    // file. F1 then neither opens a page nor shows a message, even with a help context set.
    app.SetHelpSearchFolders({"/nonexistent"});
    auto* form = app.CreateForm<CountingForm>();
    form->SetHelpContext(1);
    QTest::keyClick(qt::Widget(form), Qt::Key_F1);
    QTest::qWait(200);
    EXPECT_TRUE(desktop.Opened().isEmpty());
    EXPECT_EQ(shown, 0);
}

} // namespace
} // namespace vernisel
