#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace vernisel {

// A numeric edit with up and down arrows. Digits, "+", "-", the decimal separator and
// control keys other than Enter pass; any other typed key is dropped with a beep.
// The arrows and the Up/Down keys add or subtract 1 with no limit. Pasted text is
// not filtered. Text() is exactly what the field shows.
class TSpinEdit : public QWidget {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    QLineEdit* Editor() const; // the inner line edit, for focus and tests
    QToolButton* UpButton() const;
    QToolButton* DownButton() const;

    // The value the arrows step from: the text read as the count conversion reads it
    // (StrToInt: decimal, or hexadecimal after "$", "x" or "0x"), 0 when it does not
    // convert. The result is written in decimal.
    void StepBy(int delta);

    // Whether a typed character may enter the field: digits, "+", "-", the decimal
    // separator of the user's locale, and control characters other than Enter.
    static bool IsValidChar(QChar c);

signals:
    void Changed();     // any change of the text: typing, arrows, pasting, SetText
    void KeyRejected(); // a typed key was dropped (and the beep sounded)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_;
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace vernisel
