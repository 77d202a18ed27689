#pragma once

#include "platform/qt/Form.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace vernisel::qt {

// The progress window (platform/ProgressWindow.h) on Qt: what is being done, a
// bar, four lines of figures and a stop button. Application modal; shown, it belongs
// to the window that was active.
class ProgressWindow : public FormWidget {
    Q_OBJECT
public:
    explicit ProgressWindow(vernisel::Form& owner);

    // Sets the bar in thousandths; a negative value makes it a busy bar.
    void SetFraction(int thousandths);
    // Sets the item line, shortened in the middle to the line's width.
    void SetItem(const QString& name);
    // Hides the window for good once the work has ended.
    void Finish();

    // The parts as they are, for the window's owner and tests.
    QLabel* OperationLabel() const { return operation_; }
    QProgressBar* Bar() const { return bar_; }
    QLabel* CountLabel() const { return count_; }
    QLabel* ItemLabel() const { return item_; }
    QLabel* AmountLabel() const { return amount_; }
    QLabel* TimeLeftLabel() const { return timeLeft_; }
    QPushButton* CancelButton() const { return cancel_; }

signals:
    // The stop button; Esc and the close box go to the platform form, as on any form.
    void StopRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* operation_;
    QProgressBar* bar_;
    QLabel* count_;
    QLabel* item_;
    QLabel* amount_;
    QLabel* timeLeft_;
    QPushButton* cancel_;
    // The window that was active when this one showed, made active again when it goes.
    QPointer<QWidget> previous_;
};

} // namespace vernisel::qt
