#include "WindowsFixture.h"

#include "windows/Program.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"
#include "windows/Unit3.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <iconv.h>
#include <stdexcept>

namespace vernisel::test {

namespace {
// QApplication keeps a reference to argc for its whole life.
int gArgc = 1;
char gArgv0[] = "windows_tests";
char* gArgv[] = {gArgv0, nullptr};
} // namespace

void WindowsTest::SetUp() {
    shown_.clear();
    temp_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(temp_->isValid());
    app_ = std::make_unique<TApplication>(gArgc, gArgv);
    ASSERT_EQ(Application, app_.get());
    StartUp();
    Application->MessageBoxHook = [this](const QString& caption, const QString& text) {
        shown_.push_back({caption, text, QApplication::overrideCursor() != nullptr});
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
    const QString path = temp_->filePath(QString::fromStdString(name));
    EXPECT_TRUE(QDir().mkpath(path));
    return path.toStdString();
}

void WindowsTest::WriteFile(const std::string& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray WindowsTest::ReadFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return file.readAll();
}

bool WindowsTest::Exists(const std::string& path) {
    return QFileInfo::exists(QString::fromStdString(path));
}

void WindowsTest::ChooseFolders(const std::string& source, const std::string& dest) {
    Form1->DirectoryListBox1->SetDirectoryBytes(source);
    Form1->DirectoryListBox2->SetDirectoryBytes(dest);
}

void WindowsTest::ImportAndGoOn() {
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
}

void WindowsTest::TypeCount(const QString& text) {
    QLineEdit* editor = Form2->Edit1->Editor();
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, text);
}

void WindowsTest::PasteCount(const QString& text) {
    QApplication::clipboard()->setText(text);
    QLineEdit* editor = Form2->Edit1->Editor();
    editor->selectAll();
    editor->paste();
}

QByteArray Cp1251(const std::string& utf8) {
    iconv_t converter = iconv_open("CP1251", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("no CP1251 converter");
    }
    std::string in = utf8;
    QByteArray out(static_cast<qsizetype>(in.size()), '\0');
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    const size_t result = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    if (result == static_cast<size_t>(-1)) {
        throw std::runtime_error("text does not fit CP1251");
    }
    out.truncate(out.size() - static_cast<qsizetype>(outLeft));
    return out;
}

} // namespace vernisel::test
