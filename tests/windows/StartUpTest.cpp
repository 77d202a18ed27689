// Start-up: what the program shows before the user does anything, and the layout of
// the three windows.
#include "WindowsFixture.h"
#include "platform/qt/Controls.h"
#include "vernisel/Credits.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"
#include "windows/Unit3.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <functional>

namespace vernisel::test {
namespace {

using StartUpTest = WindowsTest;

// SetUp() has already created the application object and run StartUp() when a test body begins, so
// the tests here take no step of their own: they read Application and the three global forms as
// start-up left them. A check that needs a click or typed text first would no longer describe that
// state.
TEST_F(StartUpTest, ShowsTheFolderWindowAsMainWindowWithBothListsAtTheRoot) {
    EXPECT_EQ(Application->Title(), "Vernisel");
    // Only the two ends of the path are pinned, a leading slash and the file name, so the check
    // holds wherever the program is installed.
    EXPECT_TRUE(Application->HelpFile().starts_with('/'));
    EXPECT_TRUE(Application->HelpFile().ends_with("/help.html"));
    EXPECT_EQ(QApplication::applicationVersion(), "1.0.0.1");
    EXPECT_FALSE(QApplication::windowIcon().isNull());

    EXPECT_EQ(Application->MainForm(), Form1);
    EXPECT_TRUE(qt::Widget(Form1)->isVisible());
    EXPECT_FALSE(qt::Widget(Form2)->isVisible());
    EXPECT_FALSE(qt::Widget(Form3)->isVisible());
    EXPECT_FALSE(Application->Terminated());

    EXPECT_EQ(qt::Widget(Form1->DirectoryListBox1)->Directory(), "/");
    EXPECT_EQ(qt::Widget(Form1->DirectoryListBox2)->Directory(), "/");
    EXPECT_EQ(qt::Widget(Form1->FileListBox1)->DirectoryBytes(), "/");
    EXPECT_EQ(qt::Widget(Form1->FileListBox2)->DirectoryBytes(), "/");
    // The fixture's ImportAndGoOn() presses these two in turn: Button1 imports, and Button2 leads
    // on to the collection window. Before an import only the first may be pressed.
    EXPECT_TRUE(qt::Widget(Form1->Button1)->isEnabled());
    EXPECT_FALSE(qt::Widget(Form1->Button2)->isEnabled());
}

TEST_F(StartUpTest, CollectionWindowStartsFresh) {
    EXPECT_EQ(qt::Widget(Form2->Edit1)->Text(), "0");
    EXPECT_FALSE(qt::Widget(Form2->Button2)->isEnabled());
    EXPECT_FALSE(qt::Widget(Form2->Button1)->isEnabled());
    // Both radio buttons are read, so a start with neither chosen fails as well as one with the
    // wrong choice.
    EXPECT_FALSE(qt::Widget(Form2->RadioButton1)->isChecked());
    EXPECT_TRUE(qt::Widget(Form2->RadioButton2)->isChecked());
}

TEST_F(StartUpTest, WindowsHaveTheirCaptionsAndClientSizes) {
    struct Case {
        qt::Form* form;
        QString caption;
        QSize client;
    };
    // Captions are compared whole, so the space that ends the third one is part of what is
    // expected.
    for (const Case& c : {Case{qt::Widget(Form1), "Vernisel", {365, 244}},
                          Case{qt::Widget(Form2), "Vernisel", {338, 210}},
                          Case{qt::Widget(Form3), "Автор программы ", {396, 206}}}) {
        SCOPED_TRACE(c.caption.toStdString());
        EXPECT_EQ(c.form->windowTitle(), c.caption);
        EXPECT_EQ(c.form->size(), c.client);
        // With the minimum and the maximum both equal to the current size, the user cannot resize
        // the window, which the fixed pixel places of its controls rely on.
        EXPECT_EQ(c.form->minimumSize(), c.client);
        EXPECT_EQ(c.form->maximumSize(), c.client);
    }
}

// The text a control shows, whatever its kind.
QString TextOf(QWidget* control) {
    // QAbstractButton is the common base of push buttons and radio buttons, so one cast serves
    // both kinds.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        return button->text();
    }
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return label->text();
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        return memo->toPlainText();
    }
    // A control of another kind gives a null string, which compares equal to the empty text in the
    // table below. Edit1 is such a control: its "0" is not seen here but checked through its own
    // Text().
    return {};
}

TEST_F(StartUpTest, EveryControlSitsAtItsPlaceWithItsCaption) {
    // The expected About texts are put together from the same constants in Credits.h, so changed
    // wording needs no edit here. The rectangles stay literal, though, and a longer text still has
    // to fit its label.
    const QString name = QString::fromUtf8(kAuthorName);
    const QString email = QString::fromUtf8(kAuthorEmail);
    const QString homePage = QString::fromUtf8(kHomePage);
    const QString town = QString::fromUtf8(kTown);
    const QString year = QString::fromUtf8(kYear);
    struct Case {
        const char* name;
        QWidget* control;
        QRect place;
        QString text;
    };
    // Places are x, y, width and height within the parent. Some controls overlap on purpose: each
    // DirectoryListBox shares its rectangle with the FileListBox of the same number, and
    // Form3.Bevel1 frames Image1, starting 2 pixels further left and up (8, 22 against 10, 24) and
    // ending 2 pixels beyond its right edge (112 against 110).
    const Case cases[] = {
        {"Form1.Memo1",
         qt::Widget(Form1->Memo1),
         {8, 8, 169, 33},
         "Укажите папку, где \nраспологаются  изображения"},
        {"Form1.DriveComboBox1", qt::Widget(Form1->DriveComboBox1), {16, 48, 145, 19}, {}},
        {"Form1.DirectoryListBox1", qt::Widget(Form1->DirectoryListBox1), {16, 72, 145, 97}, {}},
        {"Form1.FileListBox1", qt::Widget(Form1->FileListBox1), {16, 72, 145, 97}, {}},
        {"Form1.Button1", qt::Widget(Form1->Button1), {16, 184, 145, 25}, "Преобразовать картинки"},
        {"Form1.Memo2",
         qt::Widget(Form1->Memo2),
         {192, 8, 169, 33},
         "Укажите папку, где будет \nнаходиться коллекция"},
        {"Form1.DriveComboBox2", qt::Widget(Form1->DriveComboBox2), {200, 48, 145, 19}, {}},
        {"Form1.DirectoryListBox2", qt::Widget(Form1->DirectoryListBox2), {200, 72, 145, 97}, {}},
        {"Form1.FileListBox2", qt::Widget(Form1->FileListBox2), {200, 72, 145, 97}, {}},
        {"Form1.Button2", qt::Widget(Form1->Button2), {200, 184, 145, 25}, "Дальше"},
        {"Form2.Label1", qt::Widget(Form2->Label1), {48, 8, 124, 13}, "Количество фотографий"},
        {"Form2.Edit1", qt::Widget(Form2->Edit1), {48, 24, 121, 22}, {}},
        {"Form2.Bevel1", qt::Widget(Form2->Bevel1), {24, 64, 297, 57}, {}},
        {"Form2.Button2", qt::Widget(Form2->Button2), {48, 80, 121, 25}, "Создать Index.html"},
        {"Form2.RadioButton1",
         qt::Widget(Form2->RadioButton1),
         {184, 72, 113, 17},
         "С изображениями"},
        {"Form2.RadioButton2",
         qt::Widget(Form2->RadioButton2),
         {184, 96, 113, 17},
         "Без изображений"},
        {"Form2.Button1", qt::Widget(Form2->Button1), {56, 136, 75, 25}, "Готово"},
        {"Form3.Bevel1", qt::Widget(Form3->Bevel1), {8, 22, 104, 132}, {}},
        {"Form3.Image1", qt::Widget(Form3->Image1), {10, 24, 100, 129}, {}},
        {"Form3.Label1", qt::Widget(Form3->Label1), {128, 32, 178, 16}, "Автор  : " + name},
        {"Form3.Label6", qt::Widget(Form3->Label6), {128, 64, 44, 16}, "E-mail :"},
        {"Form3.Label2", qt::Widget(Form3->Label2), {184, 64, 122, 16}, " " + email},
        {"Form3.Label7", qt::Widget(Form3->Label7), {128, 96, 79, 16}, "Home Page :"},
        {"Form3.Label3", qt::Widget(Form3->Label3), {208, 96, 132, 16}, " " + homePage + " "},
        {"Form3.Label4", qt::Widget(Form3->Label4), {160, 144, 67, 16}, town},
        {"Form3.Label5", qt::Widget(Form3->Label5), {176, 168, 51, 20}, year + " г."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Form2 and Form3 are still hidden at this point, so their controls must get their places
        // when the window is built, not when it is first shown.
        EXPECT_EQ(c.control->geometry(), c.place);
        EXPECT_EQ(TextOf(c.control), c.text);
    }
}

// Three ways of measuring are needed: push buttons by text width plus margins, labels and radio
// buttons by their size hint, and the two headings line by line against the viewport.
TEST_F(StartUpTest, EveryCaptionShowsWholeWithinItsControl) {
    const std::initializer_list<QWidget*> controls = {
        qt::Widget(Form1->Button1),      qt::Widget(Form1->Button2),
        qt::Widget(Form2->Label1),       qt::Widget(Form2->Button2),
        qt::Widget(Form2->Button1),      qt::Widget(Form2->RadioButton1),
        qt::Widget(Form2->RadioButton2), qt::Widget(Form3->Label1),
        qt::Widget(Form3->Label6),       qt::Widget(Form3->Label2),
        qt::Widget(Form3->Label7),       qt::Widget(Form3->Label3),
        qt::Widget(Form3->Label4),       qt::Widget(Form3->Label5)};
    for (QWidget* control : controls) {
        SCOPED_TRACE(TextOf(control).toStdString());
        // Radio buttons are not QPushButtons, so they go on to the size hint below, which also
        // counts the round indicator and its gap.
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            // Its size hint has the style's floor; the text and the margins must fit.
            const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin);
            // The margin counts once on each side. If the style gave 4, the 75 pixel wide
            // Form2.Button1 would have 67 left for its text.
            EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()) + 2 * margin,
                      button->width());
            continue;
        }
        EXPECT_LE(control->sizeHint().width(), control->width());
    }
    // The headings: both lines whole, side by side and one above the other.
    for (QPlainTextEdit* memo : {qt::Widget(Form1->Memo1), qt::Widget(Form1->Memo2)}) {
        const QFontMetrics metrics(memo->font());
        const int margin = static_cast<int>(memo->document()->documentMargin());
        // Splitting at the line breaks of the text itself gives the intended lines. A line that
        // the control wraps for lack of room is not split here, so the width check below has to
        // catch it.
        const QStringList lines = memo->toPlainText().split('\n');
        for (const QString& line : lines) {
            SCOPED_TRACE(line.toStdString());
            EXPECT_LE(metrics.horizontalAdvance(line) + 2 * margin, memo->viewport()->width());
        }
        // The document margin applies above and below. For example, with a margin of 4 and a
        // viewport 33 high, two lines of 12 pixels fit (24 + 8 = 32) and two of 13 do not (34).
        EXPECT_LE(lines.size() * metrics.height() + 2 * margin, memo->viewport()->height());
    }
}

TEST_F(StartUpTest, FolderWindowControlsHaveTheirColoursAndLayering) {
    const QColor green(0, 191, 0);
    for (QWidget* control : std::initializer_list<QWidget*>{
             qt::Widget(Form1->DriveComboBox1), qt::Widget(Form1->DirectoryListBox1),
             qt::Widget(Form1->DriveComboBox2), qt::Widget(Form1->DirectoryListBox2)}) {
        SCOPED_TRACE(control->metaObject()->className());
        EXPECT_EQ(control->palette().color(QPalette::Base), green);
    }
    // The headings take the window's colour and cannot be edited.
    for (QPlainTextEdit* memo : {qt::Widget(Form1->Memo1), qt::Widget(Form1->Memo2)}) {
        EXPECT_TRUE(memo->isReadOnly());
        // Compared with the window's own palette and not with a fixed colour, so the check holds
        // under any system theme.
        EXPECT_EQ(memo->palette().color(QPalette::Base),
                  qt::Widget(Form1)->palette().color(QPalette::Window));
    }
    // isVisibleTo() looks at the hidden flags up to the form and not at what covers a control. So
    // the first file list must really be hidden, while the second counts as visible although the
    // folder list lies over it.
    EXPECT_FALSE(qt::Widget(Form1->FileListBox1)->isVisibleTo(qt::Widget(Form1)));
    EXPECT_TRUE(qt::Widget(Form1->FileListBox2)->isVisibleTo(qt::Widget(Form1)));
    // The folder list lies above the destination file list at the same place.
    QWidget* onTop = qt::Widget(Form1)->childAt(QPoint(250, 120));
    // The point 250, 120 lies inside the rectangle both lists share (x from 200 to 344, y from 72
    // to 168). childAt() returns the innermost widget there, which may be a part of the list such
    // as its viewport, so a descendant is accepted too.
    EXPECT_TRUE(onTop == qt::Widget(Form1->DirectoryListBox2) ||
                qt::Widget(Form1->DirectoryListBox2)->isAncestorOf(onTop));
}

TEST_F(StartUpTest, AboutLabelsHaveTheirFonts) {
    struct Case {
        const char* name;
        QLabel* label;
        // An upper limit, not an exact size: a label may be set smaller when its text needs it.
        int pixelSize;
        bool bold;
        bool link;
    };
    const Case cases[] = {
        {"Label1", qt::Widget(Form3->Label1), 13, false, false},
        {"Label6", qt::Widget(Form3->Label6), 13, false, false},
        {"Label2", qt::Widget(Form3->Label2), 13, false, true},
        {"Label7", qt::Widget(Form3->Label7), 13, false, false},
        {"Label3", qt::Widget(Form3->Label3), 13, false, true},
        {"Label4", qt::Widget(Form3->Label4), 13, true, false},
        {"Label5", qt::Widget(Form3->Label5), 16, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The given height, or smaller only where the text would not fit at it.
        const int size = c.label->font().pixelSize();
        EXPECT_LE(size, c.pixelSize);
        // Without this branch any smaller size would pass. The text is measured again in a label
        // of its own at the given size and has to be wider than the real control. Label2, 122
        // pixels wide, may thus be set at 12 only if it needs more than 122 at 13.
        if (size < c.pixelSize) {
            QLabel given(c.label->text());
            given.setFont(LabelFont(qt::Widget(Form3)->font(), c.pixelSize, c.bold));
            EXPECT_GT(given.sizeHint().width(), c.label->width());
        }
        EXPECT_EQ(c.label->font().bold(), c.bold);
        // Comparing the two truth values checks both directions: a link must be blue, and a label
        // that is no link must not be. The cursor check below works the same way.
        EXPECT_EQ(c.label->palette().color(QPalette::WindowText) == QColor(Qt::blue), c.link);
        EXPECT_EQ(c.label->cursor().shape() == Qt::PointingHandCursor, c.link);
    }
    EXPECT_TRUE(qt::Widget(Form3->Image1)->HasPicture());
}

// A caption too long for its control is set smaller or in the font's condensed face,
// never squeezed: a stretch the font has no face for distorts the letters.
TEST_F(StartUpTest, CaptionsAreNeverSqueezed) {
    std::vector<QWidget*> controls;
    for (QWidget* form :
         std::initializer_list<QWidget*>{qt::Widget(Form1), qt::Widget(Form2), qt::Widget(Form3)}) {
        // findChildren() searches the whole tree below the form, so labels and buttons nested
        // inside other controls are checked as well, and a control added later is covered without
        // a change here.
        for (QWidget* child : form->findChildren<QWidget*>()) {
            if (qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child) ||
                qobject_cast<QPlainTextEdit*>(child)) {
                controls.push_back(child);
            }
        }
    }
    // With an empty list the loop below would pass without having checked anything.
    ASSERT_FALSE(controls.empty());
    for (QWidget* control : controls) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            text = label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            text = button->text();
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
            text = memo->toPlainText();
        }
        SCOPED_TRACE(text.toStdString());
        const QFont font = control->font();
        const int stretch = font.stretch();
        // Both values mean that no stretch is asked for: AnyStretch accepts whatever the face has,
        // and Unstretched is the normal width of 100.
        if (stretch != QFont::AnyStretch && stretch != QFont::Unstretched) {
            EXPECT_EQ(stretch, QFont::SemiCondensed);
            // QFont holds only what was requested, while QFontInfo describes the font actually
            // found. The style name therefore shows whether a real condensed face is in use or the
            // letters are merely narrowed.
            EXPECT_TRUE(QFontInfo(font).styleName().contains("Condensed"))
                << QFontInfo(font).styleName().toStdString();
        }
    }
}

} // namespace
} // namespace vernisel::test
