#pragma once

#include "platform/Form.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace vernisel {

// A small window that shows how far a long piece of work has got and offers to stop it:
// what is being done, a bar, four lines of figures and a stop button. It holds no
// figures of its own; its owner sets the texts. Pressing the button, Esc or the close
// box asks for a stop (StopRequested) and nothing else: the window stays until its
// owner closes it once the work has ended.
class ProgressWindow : public TForm {
    Q_OBJECT
public:
    ProgressWindow();

    QLabel* Operation; // what is being done
    QProgressBar* Bar; // 0 .. 1000
    QLabel* Count;     // how many of how many
    QLabel* Item;      // the current item's name, shortened in the middle to fit
    QLabel* Amount;    // the bytes done
    QLabel* TimeLeft;  // the time left, once known
    QPushButton* CancelButton;

    // Sets the bar in thousandths; a negative value makes it a busy bar.
    void SetFraction(int thousandths);
    // Sets Item's text, shortened in the middle to the label's width.
    void SetItem(const QString& name);
    // Hides the window for good once the work has ended.
    void Finish();

signals:
    void StopRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool finishing_ = false;
};

} // namespace vernisel
