/*
 * Drives the spin edit as a user would, with keys, arrow buttons and the clipboard, and checks its
 * text and signals. Typed characters pass a filter that drops unfit ones and emits KeyRejected,
 * while SetText and pasting go round it, so the field can hold text that is no number. The arrows
 * therefore read the text afresh through the reader given to the constructor, here TryStrToInt,
 * and count from 0 when it refuses. The typing tests depend on the default locale, which they set
 * first and reset to C afterwards.
 */
#include "platform/qt/SpinEdit.h"

#include "builder/CountConversion.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vernisel {
namespace {

// The count field's reader, as the collection window gives it: the count conversion.
constexpr auto ReadCount = TryStrToInt;

struct KeyCase {
    const char* what;
    Qt::Key key;
    QString text;
    Qt::KeyboardModifiers modifiers;
    QString after; // the field's text after the key, typed at the end of "12"
    // Not the same as unchanged text: the left arrow and the line feed leave "12" as it was
    // without being rejected.
    bool rejected;
};

// GoogleTest finds this by its name and argument types and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.what;
}

class SpinEditKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SpinEditKeys, FiltersTypedKeys) {
    const KeyCase& c = GetParam();
    // The filter's decimal separator comes from the default locale, so this stays set from the
    // field's construction until the key is sent.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    qt::SpinEdit edit(ReadCount);
    edit.SetText("12");
    QSignalSpy rejected(&edit, &qt::SpinEdit::KeyRejected);
    // Sends the text apart from the key code, so characters with no Qt key of their own, such as
    // "ж", can be typed too.
    QTest::sendKeyEvent(QTest::Click, edit.Editor(), c.key, c.text, c.modifiers);
    EXPECT_EQ(edit.Text(), c.after) << c.what;
    EXPECT_EQ(rejected.count(), c.rejected ? 1 : 0) << c.what;
    QLocale::setDefault(QLocale::c());
}

// The filter judges each character alone, not the text it would make: "12+" and "12-" pass
// although neither is a number. Enter is rejected on both the main keys and the keypad, and a
// full-width digit does not count as a digit.
INSTANTIATE_TEST_SUITE_P(
    Keys, SpinEditKeys,
    ::testing::Values(KeyCase{"digit", Qt::Key_7, "7", Qt::NoModifier, "127", false},
                      KeyCase{"plus", Qt::Key_Plus, "+", Qt::NoModifier, "12+", false},
                      KeyCase{"minus", Qt::Key_Minus, "-", Qt::NoModifier, "12-", false},
                      KeyCase{"decimal point", Qt::Key_Period, ".", Qt::NoModifier, "12.", false},
                      KeyCase{"backspace", Qt::Key_Backspace, "\b", Qt::NoModifier, "1", false},
                      KeyCase{"left arrow", Qt::Key_Left, "", Qt::NoModifier, "12", false},
                      KeyCase{"letter", Qt::Key_A, "a", Qt::NoModifier, "12", true},
                      KeyCase{"capital letter", Qt::Key_A, "A", Qt::ShiftModifier, "12", true},
                      KeyCase{"cyrillic letter", Qt::Key_unknown, QString::fromUtf8("ж"),
                              Qt::NoModifier, "12", true},
                      KeyCase{"blank", Qt::Key_Space, " ", Qt::NoModifier, "12", true},
                      KeyCase{"comma under an English locale", Qt::Key_Comma, ",", Qt::NoModifier,
                              "12", true},
                      KeyCase{"full-width digit", Qt::Key_unknown, QString::fromUtf8("７"),
                              Qt::NoModifier, "12", true},
                      KeyCase{"return", Qt::Key_Return, "\r", Qt::NoModifier, "12", true},
                      KeyCase{"enter", Qt::Key_Enter, "\r", Qt::KeypadModifier, "12", true},
                      // A control character other than Enter: passes, and the field
                      // takes no line break.
                      KeyCase{"line feed", Qt::Key_unknown, "\n", Qt::NoModifier, "12", false},
                      KeyCase{"select all", Qt::Key_A, "\x01", Qt::ControlModifier, "12", false}));

TEST(SpinEdit, DecimalSeparatorIsTheUsersOne) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    qt::SpinEdit edit(ReadCount);
    edit.SetText("2");
    QTest::sendKeyEvent(QTest::Click, edit.Editor(), Qt::Key_Comma, QStringLiteral(","),
                        Qt::NoModifier);
    // Under the Russian locale the comma is the separator, so the point is dropped and "2," stays.
    QTest::sendKeyEvent(QTest::Click, edit.Editor(), Qt::Key_Period, QStringLiteral("."),
                        Qt::NoModifier);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(edit.Text(), "2,");
}

TEST(SpinEdit, StartsAtZero) {
    EXPECT_EQ(qt::SpinEdit(ReadCount).Text(), "0");
}

TEST(SpinEdit, ArrowsStepByOneWithNoLimit) {
    qt::SpinEdit edit(ReadCount);
    QTest::keyClick(edit.Editor(), Qt::Key_Down);
    EXPECT_EQ(edit.Text(), "-1");
    edit.DownButton()->click();
    EXPECT_EQ(edit.Text(), "-2");
    QTest::keyClick(edit.Editor(), Qt::Key_Up);
    edit.UpButton()->click();
    edit.UpButton()->click();
    EXPECT_EQ(edit.Text(), "1");
    edit.SetText("2147483647");
    // The step is not held to 32 bits: 2147483647 goes up to 2147483648. The count conversion
    // refuses that text, so a field set to it steps from 0, as a case further down shows.
    edit.UpButton()->click();
    EXPECT_EQ(edit.Text(), "2147483648");
}

TEST(SpinEdit, ArrowsStartFromZeroWhenTheTextIsNoInteger) {
    // The whole text must convert: were "2,5" read up to its comma, Up would give 3 instead of 1.
    for (const char* text : {"abc", "", "2,5", "1e3"}) {
        qt::SpinEdit edit(ReadCount);
        edit.SetText(text);
        QTest::keyClick(edit.Editor(), Qt::Key_Up);
        EXPECT_EQ(edit.Text(), "1") << text;
    }
    qt::SpinEdit edit(ReadCount);
    edit.SetText("+7");
    edit.DownButton()->click();
    EXPECT_EQ(edit.Text(), "6");
}

struct StepCase {
    const char* text;
    const char* up;   // after the Up key
    const char* down; // after the down arrow button
};

// The quotes make blanks visible, as in "  12" and "12 ".
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class SpinEditSteps : public ::testing::TestWithParam<StepCase> {};

// The arrows read the text as the count conversion does, so the field never steps
// from a number other than the one the pages would be made for.
TEST_P(SpinEditSteps, StepFromTheCountTheTextConvertsTo) {
    // Each direction gets its own field, so the step down starts from the given text and not from
    // the result of the step up.
    qt::SpinEdit up(ReadCount);
    up.SetText(QString::fromUtf8(GetParam().text));
    QTest::keyClick(up.Editor(), Qt::Key_Up);
    EXPECT_EQ(up.Text(), QString::fromUtf8(GetParam().up));
    qt::SpinEdit down(ReadCount);
    down.SetText(QString::fromUtf8(GetParam().text));
    down.DownButton()->click();
    EXPECT_EQ(down.Text(), QString::fromUtf8(GetParam().down));
}

// "$", "0x" and "X" introduce hexadecimal: "$10" is 16, giving 17 and 15, and "X1f" is 31, giving
// 32 and 30. Leading blanks are accepted but a trailing one is not, and a sign after the prefix,
// as in "$-1", is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, SpinEditSteps,
    ::testing::Values(
        StepCase{"$10", "17", "15"}, StepCase{"0x10", "17", "15"}, StepCase{"X1f", "32", "30"},
        StepCase{"$7FFFFFFF", "2147483648", "2147483646"}, StepCase{"  12", "13", "11"},
        StepCase{"+7", "8", "6"}, StepCase{"-0", "1", "-1"},
        StepCase{"-2147483648", "-2147483647", "-2147483649"},
        // Texts the count conversion refuses step from 0, as any non-number.
        StepCase{"12 ", "1", "-1"}, StepCase{"2147483648", "1", "-1"}, StepCase{"$", "1", "-1"},
        StepCase{"$-1", "1", "-1"}, StepCase{"0x", "1", "-1"}, StepCase{"１２", "1", "-1"}));

TEST(SpinEdit, PastedTextIsNotFiltered) {
    qt::SpinEdit edit(ReadCount);
    QGuiApplication::clipboard()->setText(QString::fromUtf8("abc ж!"));
    // The field starts with "0"; selecting it lets the paste replace it.
    edit.Editor()->selectAll();
    QTest::keyClick(edit.Editor(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.Text(), QString::fromUtf8("abc ж!"));
}

TEST(SpinEdit, ChangedFiresOnEveryKindOfChange) {
    qt::SpinEdit edit(ReadCount);
    QSignalSpy changed(&edit, &qt::SpinEdit::Changed);
    QTest::keyClick(edit.Editor(), Qt::Key_5);
    EXPECT_EQ(changed.count(), 1);
    edit.UpButton()->click();
    EXPECT_EQ(changed.count(), 2);
    QTest::keyClick(edit.Editor(), Qt::Key_Down);
    EXPECT_EQ(changed.count(), 3);
    // Setting the text from code counts as a change too, not only the user's input.
    edit.SetText("x");
    EXPECT_EQ(changed.count(), 4);
    edit.Editor()->selectAll();
    // Replacing the selected "x" is one change, not a deletion followed by an insertion, so the
    // count goes from 4 to 5.
    edit.Editor()->insert("pasted");
    EXPECT_EQ(changed.count(), 5);
    QTest::keyClick(edit.Editor(), Qt::Key_Q); // dropped: no change
    EXPECT_EQ(changed.count(), 5);
    EXPECT_EQ(edit.Text(), "pasted");
}

} // namespace
} // namespace vernisel
