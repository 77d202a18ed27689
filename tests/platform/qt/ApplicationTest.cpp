// The application object on Qt: its real message box, and F1 handing the help page to
// the desktop's opener. What it does through its interface alone is tested in
// tests/platform/ApplicationTest.cpp, on both back ends.
#include "platform/Application.h"

#include "platform/Form.h"
#include "platform/qt/Native.h"
#include "support/QtTestSupport.h"
#include "support/TestApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>
#include <string>

namespace vernisel {
namespace {

// An application of its own per test, on the test's QApplication.
class ApplicationTest : public ::testing::Test {
protected:
    // The title is what the message tests expect as the caption of every box.
    void SetUp() override { app.SetTitle("Vernisel"); }

    test::TestApplication app;
};

// RunHandler turns the exception into a real message box and does not return until that box
// closes, so the inspection has to be queued first. The box shows the exception's text with a full
// stop added: "...1.html" becomes "...1.html.".
TEST_F(ApplicationTest, RealMessageBoxHasStopIconCaptionTextAndOneOkButton) {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton*> buttons;
    bool closed = false;
    // The box is modal: a timer inspects it from inside its own loop and then presses OK.
    std::function<void()> inspect = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The cast gives null while no modal widget is up or when it is not a message box, so the
        // check queues itself again every 10 ms until the box appears.
        if (box == nullptr) {
            QTimer::singleShot(10, inspect);
            return;
        }
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        // Only the number of buttons is used later; the pointers must not be followed once the box
        // has gone.
        buttons = box->buttons();
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
            closed = true;
        } else {
            // Without an OK button the box is still dismissed, so the test fails on `closed`
            // rather than waiting forever inside the box's loop.
            box->reject();
        }
    };
    QTimer::singleShot(0, inspect);
    RunHandler([] { throw std::runtime_error("Cannot create file //wwws/1.html"); });
    EXPECT_TRUE(closed);
    EXPECT_EQ(caption, "Vernisel");
    EXPECT_EQ(text, "Cannot create file //wwws/1.html.");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons.size(), 1);
}

using test::CountingForm;

// The same key press is sent twice, and only the help context set in between makes the second one
// open the page.
TEST_F(ApplicationTest, F1OnAFormWithHelpContextOpensTheHelpFile) {
    test::TempFolder installed;
    const std::string page = installed / "help.html";
    test::WriteFile(page, "<html></html>");
    const test::FakeOpener desktop;
    app.SetHelpFile(page);
    auto* form = app.CreateForm<CountingForm>();
    QTest::keyClick(qt::Widget(form), Qt::Key_F1);
    // The opener is reached with a delay, so an empty list means something only after a pause.
    QTest::qWait(200);
    EXPECT_TRUE(desktop.Opened().isEmpty()); // no help context yet
    form->SetHelpContext(1);
    QTest::keyClick(qt::Widget(form), Qt::Key_F1);
    ASSERT_TRUE(test::WaitFor([&] { return !desktop.Opened().isEmpty(); }));
    EXPECT_EQ(desktop.Opened(), QList<QUrl>{QUrl::fromLocalFile(QFile::decodeName(page.c_str()))});
}

// Which of the three places hold a help page, and which one F1 opens.
struct HelpCase {
    const char* what;
    bool installed;
    bool besideProgram;
    bool inSources;
    const char* opened; // "installed", "beside", "sources", or "" for none
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages.
void PrintTo(const HelpCase& c, std::ostream* os) {
    *os << c.what;
}

class HelpLookup : public ::testing::TestWithParam<HelpCase> {};

// Each case creates all three folders and puts a page only in those it marks. For "build_folder"
// the installed page is absent while the other two exist, so F1 must open the one under
// root/build, because that folder comes before the sources in the search order.
TEST_P(HelpLookup, OpensTheFirstPageThatExistsOrSaysWhereItLooked) {
    test::TestApplication app;
    app.SetTitle("Vernisel");
    test::TempFolder root;
    const std::map<std::string, std::string> folders = {{"installed", root / "usr-share"},
                                                        {"beside", root / "build"},
                                                        {"sources", root / "src-resources"}};
    const std::map<std::string, bool> present = {{"installed", GetParam().installed},
                                                 {"beside", GetParam().besideProgram},
                                                 {"sources", GetParam().inSources}};
    for (const auto& [place, folder] : folders) {
        test::MakeFolder(folder);
        if (present.at(place)) {
            test::WriteFile(folder + "/help.html", "<html>" + place + "</html>");
        }
    }
    // Takes a key of `folders`, such as "beside", not a path, and gives the full name of the page
    // there.
    const auto path = [&](const std::string& place) {
        return QFile::decodeName((folders.at(place) + "/help.html").c_str());
    };
    app.SetHelpFile(path("installed").toStdString());
    // The help file is set as a full path, but these are folders only; the page is looked for in
    // them as help.html, in the order given.
    app.SetHelpSearchFolders({folders.at("beside"), folders.at("sources")});
    app.SetWords(
        {.helpNotFound = "No help page; looked at:", .helpNotOpened = "", .yes = "", .no = ""});
    QStringList captions, texts;
    // Recording the message here also keeps a modal box from opening and blocking the key press
    // below.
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
        ASSERT_TRUE(test::WaitFor([&] { return !desktop.Opened().isEmpty(); }));
        EXPECT_EQ(desktop.Opened(), QList<QUrl>{QUrl::fromLocalFile(path(opened))});
        EXPECT_TRUE(texts.isEmpty());
    } else {
        // Nothing is awaited in this branch: the message must already have been shown when the key
        // press returns.
        EXPECT_TRUE(desktop.Opened().isEmpty());
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(captions, QStringList{"Vernisel"});
        // The words handed in, then every place looked at, one a line, in order.
        EXPECT_EQ(texts[0], "No help page; looked at:\n" + path("installed") + "\n" +
                                path("beside") + "\n" + path("sources"));
    }
}

// The last argument turns `what` into the test's name, so each value must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Places, HelpLookup,
    ::testing::Values(HelpCase{"everywhere", true, true, true, "installed"},
                      HelpCase{"installed_only", true, false, false, "installed"},
                      HelpCase{"build_folder", false, true, true, "beside"},
                      HelpCase{"source_tree", false, false, true, "sources"},
                      HelpCase{"nowhere", false, false, false, ""}),
    [](const ::testing::TestParamInfo<HelpCase>& test) { return test.param.what; });

// A search folder and a help context are both set, yet without a help file F1 neither opens
// anything nor reports a missing page.
TEST_F(ApplicationTest, NoHelpFileSetMeansNoHelp) {
    int shown = 0;
    app.MessageBoxHook = [&](const std::string&, const std::string&) { ++shown; };
    const test::FakeOpener desktop;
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
