#include "platform/qt/ProgressWindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWindow>
#include <algorithm>

namespace vernisel::qt {

ProgressWindow::ProgressWindow(vernisel::Form& owner) : FormWidget(owner, Border::Dialog) {
    SetClientSize(340, 156);
    setWindowModality(Qt::ApplicationModal);

    operation_ = new QLabel(this);
    Place(operation_, 12, 10, 316, 16);
    QFont bold = operation_->font();
    bold.setBold(true);
    operation_->setFont(bold);

    bar_ = new QProgressBar(this);
    Place(bar_, 12, 32, 316, 16);
    bar_->setRange(0, 1000);
    bar_->setValue(0);
    bar_->setTextVisible(false);

    count_ = new QLabel(this);
    Place(count_, 12, 56, 316, 15);
    item_ = new QLabel(this);
    Place(item_, 12, 72, 316, 15);
    amount_ = new QLabel(this);
    Place(amount_, 12, 88, 316, 15);
    timeLeft_ = new QLabel(this);
    Place(timeLeft_, 12, 104, 316, 15);

    cancel_ = new QPushButton(this);
    Place(cancel_, 253, 124, 75, 25);
    cancel_->setDefault(true);
    connect(cancel_, &QPushButton::clicked, this, &ProgressWindow::StopRequested);
}

void ProgressWindow::SetFraction(int thousandths) {
    if (thousandths < 0) {
        bar_->setRange(0, 0);
        return;
    }
    bar_->setRange(0, 1000);
    bar_->setValue(std::min(thousandths, 1000));
}

void ProgressWindow::SetItem(const QString& name) {
    item_->setText(QFontMetrics(item_->font()).elidedText(name, Qt::ElideMiddle, item_->width()));
}

void ProgressWindow::Finish() {
    hide();
    // The keyboard goes back to the window it came from, with its focus, as Windows gives
    // it back to the owner: a desktop without a window manager would leave it nowhere.
    if (QWidget* previous = previous_.data(); previous != nullptr && previous->isVisible()) {
        previous->activateWindow();
    }
}

void ProgressWindow::showEvent(QShowEvent* event) {
    // Before the window is mapped: it belongs to the window that was active, so that
    // the desktop keeps it above that window.
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && active != this) {
        previous_ = active;
        if (QWindow* window = windowHandle(); window != nullptr) {
            window->setTransientParent(active->windowHandle());
        }
    }
    FormWidget::showEvent(event);
    // The pointer may now rest on the stop button, which works: the busy cursor of the
    // long work becomes the one that says the program still takes clicks.
    QApplication::changeOverrideCursor(QCursor(Qt::BusyCursor));
}

} // namespace vernisel::qt
