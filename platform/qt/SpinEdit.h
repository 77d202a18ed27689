#pragma once

#include "platform/Controls.h"

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace vernisel::qt {

// A numeric edit with up and down arrows. Digits, "+", "-", the decimal separator and
// control keys other than Enter pass; any other typed key is dropped with a beep.
// The arrows and the Up/Down keys add or subtract 1 with no limit. Pasted text is
// not filtered. Text() is exactly what the field shows.
class SpinEdit : public QWidget {
    Q_OBJECT
public:
    // read: how the arrows read the text (see StepBy).
    explicit SpinEdit(CountReader read, QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    QLineEdit* Editor() const; // the inner line edit, for focus and tests
    QToolButton* UpButton() const;
    QToolButton* DownButton() const;

    // The value the arrows step from: the text as the reader reads it (for the count,
    // as the count conversion does), 0 when it does not read. The result is written in
    // decimal, with no limit: a step past the 32-bit range gives a text the count
    // conversion refuses, as typing it would.
    void StepBy(int delta);

signals:
    void Changed();     // any change of the text: typing, arrows, pasting, SetText
    void KeyRejected(); // a typed key was dropped (and the beep sounded)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CountReader read_;
    QLineEdit* edit_;
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace vernisel::qt
