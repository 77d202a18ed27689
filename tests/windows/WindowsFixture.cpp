#include "WindowsFixture.h"

#include "windows/Program.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"
#include "windows/Unit3.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace vernisel::test {

namespace {
// QApplication keeps a reference to argc for its whole life.
int gArgc = 1;
char gArgv0[] = "windows_tests";
char* gArgv[] = {gArgv0, nullptr};
} // namespace

void WindowsTest::SetUp() {
    shown_.clear();
    temp_ = std::make_unique<TempFolder>();
    app_ = std::make_unique<TApplication>(gArgc, gArgv);
    ASSERT_EQ(Application, app_.get());
    StartUp();
    Application->MessageBoxHook = [this](const std::string& caption, const std::string& text) {
        shown_.push_back({QString::fromStdString(caption), QString::fromStdString(text),
                          QApplication::overrideCursor() != nullptr});
    };
    asked_.clear();
    Application->QuestionHook = [this](const std::string&, const std::string& text) {
        asked_.push_back(QString::fromStdString(text));
        return true;
    };
    // A question of several answers keeps what the test set up: the answer that leaves
    // things as they are ("Оставить …"), else the last one, which cancels.
    Application->ChoiceHook = [this](const std::string&, const std::string& text,
                                     const std::vector<std::string>& answers, std::size_t) {
        asked_.push_back(QString::fromStdString(text));
        for (std::size_t i = 0; i < answers.size(); ++i) {
            if (answers[i].starts_with("Оставить")) {
                return i;
            }
        }
        return answers.size() - 1;
    };
}

void WindowsTest::TearDown() {
    // A program that ended outside a running loop leaves Qt's "quit now" mark set, and
    // every later local loop (a message box's, say) would return at once. A loop that
    // runs and ends clears it, for the next test in this process.
    if (Application != nullptr && Application->Terminated()) {
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    app_.reset();
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
    temp_.reset();
}

std::string WindowsTest::MakeFolder(const std::string& name) {
    const std::string path = temp_->At(name);
    test::MakeFolder(path);
    return path;
}

std::string WindowsTest::MakeFolderWithAPhoto(const std::string& name) {
    const std::string path = MakeFolder(name);
    WriteFile(path + "/photo.jpg", "\xFF\xD8\xFF\xE0 a photograph");
    return path;
}

void WindowsTest::WriteFile(const std::string& path, const QByteArray& bytes) {
    test::WriteFile(path,
                    std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QByteArray WindowsTest::ReadFile(const std::string& path) {
    return QByteArray::fromStdString(test::ReadFile(path));
}

void WindowsTest::ChooseFolders(const std::string& source, const std::string& dest) {
    qt::Widget(Form1->DirectoryListBox1)->SetDirectoryBytes(source);
    qt::Widget(Form1->DirectoryListBox2)->SetDirectoryBytes(dest);
}

void WindowsTest::ImportAndGoOn() {
    QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
    QTest::mouseClick(qt::Widget(Form1->Button2), Qt::LeftButton);
}

void WindowsTest::TypeCount(const QString& text) {
    QLineEdit* editor = qt::Widget(Form2->Edit1)->Editor();
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, text);
}

void WindowsTest::PasteCount(const QString& text) {
    QApplication::clipboard()->setText(text);
    QLineEdit* editor = qt::Widget(Form2->Edit1)->Editor();
    editor->selectAll();
    editor->paste();
}

bool WindowsTest::RunsToTheEnd(const std::function<void()>& steps) {
    bool endedByProgram = false;
    QTimer::singleShot(0, [&] {
        steps();
        endedByProgram = Application->Terminated();
        if (!endedByProgram) {
            Application->Terminate();
        }
    });
    Application->Run();
    return endedByProgram;
}

void WindowsTest::ExpectCollectionButtons(bool startPage, bool done) {
    EXPECT_EQ(qt::Widget(Form2->Button2)->isEnabled(), startPage) << "Создать Index.html";
    EXPECT_EQ(qt::Widget(Form2->Button1)->isEnabled(), done) << "Готово";
}

} // namespace vernisel::test
