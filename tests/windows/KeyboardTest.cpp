// The whole job by the keyboard alone, as a user without a mouse does it: where the
// focus stands when each window opens, where Tab and Shift+Tab take it, and where it
// goes when the button that has it disables itself. Windows' dialogs are the
// reference: the focus never stays on a control that cannot take it.
#include "WindowsFixture.h"
#include "copy_gate.h"
#include "platform/qt/ProgressWindow.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"

#include <QApplication>
#include <QImage>
#include <QListWidgetItem>
#include <QTest>
#include <QTimer>
#include <string>

namespace vernisel::test {
namespace {

using KeyboardTest = WindowsTest;

// Whether the keyboard is on the widget: the application's focus, in the active window.
bool HasKeyboard(const QWidget* widget) {
    const QWidget* focus = QApplication::focusWidget();
    return QApplication::activeWindow() == widget->window() && focus != nullptr &&
           (focus == widget || widget->isAncestorOf(focus));
}

// A key pressed where the keyboard is: the focused control, else the active window.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr) {
        target = QApplication::activeWindow();
    }
    ASSERT_NE(target, nullptr) << "no window takes the keyboard";
    QTest::keyClick(target, key, modifiers);
}

// Waits until the form is the active window, as a window manager makes a window shown.
void WaitActive(const Form* form) {
    ASSERT_TRUE(QTest::qWaitFor([form] {
        return QApplication::activeWindow() == qt::Widget(form);
    })) << "the window never became active";
}

// How many of the widget's pixels have its palette's highlight colour.
int HighlightedPixels(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    const QRgb highlight = widget->palette().color(QPalette::Highlight).rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixel(x, y) == highlight ? 1 : 0;
        }
    }
    return count;
}

bool ProgressWindowShown() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<qt::ProgressWindow*>(widget) != nullptr && widget->isVisible()) {
            return true;
        }
    }
    return false;
}

// Opens a folder from the list's chosen one by keys: Down to each folder on the way,
// as the list shows it, then Enter.
void OpenByKeys(const FolderList* list, const std::string& folder) {
    qt::FolderList* widget = qt::Widget(list);
    while (widget->DirectoryBytes() != folder) {
        const std::string here = widget->DirectoryBytes();
        const std::string rest = folder.substr(here == "/" ? 1 : here.size() + 1);
        const std::string next = (here == "/" ? "" : here) + "/" + rest.substr(0, rest.find('/'));
        for (int i = 0; i < widget->count(); ++i) {
            if (widget->currentItem()->data(qt::FolderList::PathRole).toByteArray().toStdString() ==
                next) {
                break;
            }
            Press(Qt::Key_Down);
        }
        ASSERT_EQ(widget->currentItem()->data(qt::FolderList::PathRole).toByteArray().toStdString(),
                  next);
        Press(Qt::Key_Return);
        ASSERT_EQ(widget->DirectoryBytes(), next);
    }
}

// The walk, from the folder window's opening to «Готово».
void WalkTheJob(const std::string& source, const std::string& dest) {
    // The folder window opens on its first control, the source's drive selector,
    // and shows the focus as the keyboard's.
    ASSERT_NO_FATAL_FAILURE(WaitActive(Form1));
    EXPECT_TRUE(HasKeyboard(qt::Widget(Form1->DriveComboBox1)));
    EXPECT_TRUE(qt::Widget(Form1)->testAttribute(Qt::WA_KeyboardFocusChange));
    // A drive selector with the focus has its field in the highlight's colours, plain
    // to see on its green; the other has none of them.
    QWidget* focusedDrives = qt::Widget(Form1->DriveComboBox1);
    EXPECT_GT(HighlightedPixels(focusedDrives),
              focusedDrives->width() * focusedDrives->height() / 3);
    EXPECT_EQ(HighlightedPixels(qt::Widget(Form1->DriveComboBox2)), 0);

    Press(Qt::Key_Tab);
    EXPECT_TRUE(HasKeyboard(qt::Widget(Form1->DirectoryListBox1)));
    ASSERT_NO_FATAL_FAILURE(OpenByKeys(Form1->DirectoryListBox1, source));
    Press(Qt::Key_Tab);
    EXPECT_TRUE(HasKeyboard(qt::Widget(Form1->Button1)));
    Press(Qt::Key_Tab);
    EXPECT_TRUE(HasKeyboard(qt::Widget(Form1->DriveComboBox2)));
    // No stop between the drive selector and its folder list: the file list under
    // the folder list takes none.
    Press(Qt::Key_Tab);
    EXPECT_TRUE(HasKeyboard(qt::Widget(Form1->DirectoryListBox2)));
    ASSERT_NO_FATAL_FAILURE(OpenByKeys(Form1->DirectoryListBox2, dest));

    // Back to «Преобразовать картинки», past the disabled «Дальше» round the end.
    Press(Qt::Key_Tab);
    EXPECT_TRUE(HasKeyboard(qt::Widget(Form1->DriveComboBox1)));
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(HasKeyboard(qt::Widget(Form1->DirectoryListBox2)));
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    ASSERT_TRUE(HasKeyboard(qt::Widget(Form1->Button1)));
    // A long import: the photograph's copy waits until the progress window shows,
    // which takes the keyboard and gives it back when it goes.
    copy_gate_watch((source + "/photo.jpg").c_str());
    copy_gate_hold();
    QTimer opener;
    opener.setInterval(10);
    QObject::connect(&opener, &QTimer::timeout, [&opener] {
        if (ProgressWindowShown()) {
            opener.stop();
            copy_gate_open();
        }
    });
    opener.start();
    Press(Qt::Key_Return);
    copy_gate_watch("");
    copy_gate_open();
    ASSERT_TRUE(Exists(dest + "/wwws/images/1.jpg"));
    ASSERT_NO_FATAL_FAILURE(WaitActive(Form1));
    // The import's button disables itself: the focus goes on to the next control
    // that takes it, the destination's drive selector, and Tab reaches «Дальше».
    EXPECT_FALSE(qt::Widget(Form1->Button1)->isEnabled());
    EXPECT_TRUE(HasKeyboard(qt::Widget(Form1->DriveComboBox2)));
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    ASSERT_TRUE(HasKeyboard(qt::Widget(Form1->Button2)));
    Press(Qt::Key_Return);

    // The collection window opens on the count field.
    ASSERT_NO_FATAL_FAILURE(WaitActive(Form2));
    EXPECT_TRUE(HasKeyboard(qt::Widget(Form2->Edit1)));
    Press(Qt::Key_End);
    Press(Qt::Key_Backspace);
    Press(Qt::Key_1);
    EXPECT_EQ(Form2->Edit1->Text(), "1");
    Press(Qt::Key_Tab);
    ASSERT_TRUE(HasKeyboard(qt::Widget(Form2->Button2)));
    Press(Qt::Key_Return);
    ASSERT_TRUE(Exists(dest + "/index.html"));
    // «Создать Index.html» disables itself: the focus goes on into the radio
    // buttons at the checked one, «Без изображений», never at the other, where
    // Space would change the start page's kind.
    EXPECT_FALSE(qt::Widget(Form2->Button2)->isEnabled());
    EXPECT_TRUE(HasKeyboard(qt::Widget(Form2->RadioButton2)));
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(HasKeyboard(qt::Widget(Form2->Edit1)));
    Press(Qt::Key_Tab);
    EXPECT_TRUE(HasKeyboard(qt::Widget(Form2->RadioButton2)));
    EXPECT_TRUE(Form2->RadioButton2->Checked());
    Press(Qt::Key_Tab);
    ASSERT_TRUE(HasKeyboard(qt::Widget(Form2->Button1)));
    Press(Qt::Key_Return);
}

TEST_F(KeyboardTest, TheWholeJobByKeysFromTheStartToDone) {
    const std::string source = MakeFolderWithAPhoto("photos");
    const std::string dest = MakeFolder("album");

    EXPECT_TRUE(RunsToTheEnd([&] { WalkTheJob(source, dest); }));
    EXPECT_TRUE(shown_.empty()) << shown_.front().text.toStdString();
    EXPECT_TRUE(Exists(dest + "/wwws/1.html"));
}

} // namespace
} // namespace vernisel::test
