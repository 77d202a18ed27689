#include "platform/ProgressWindow.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <algorithm>

namespace vernisel {

ProgressWindow::ProgressWindow() : TForm(Border::Dialog) {
    SetClientSize(340, 156);
    setWindowModality(Qt::ApplicationModal);

    Operation = new QLabel(this);
    Place(Operation, 12, 10, 316, 16);
    QFont bold = Operation->font();
    bold.setBold(true);
    Operation->setFont(bold);

    Bar = new QProgressBar(this);
    Place(Bar, 12, 32, 316, 16);
    Bar->setRange(0, 1000);
    Bar->setValue(0);
    Bar->setTextVisible(false);

    Count = new QLabel(this);
    Place(Count, 12, 56, 316, 15);
    Item = new QLabel(this);
    Place(Item, 12, 72, 316, 15);
    Amount = new QLabel(this);
    Place(Amount, 12, 88, 316, 15);
    TimeLeft = new QLabel(this);
    Place(TimeLeft, 12, 104, 316, 15);

    CancelButton = new QPushButton(this);
    Place(CancelButton, 253, 124, 75, 25);
    CancelButton->setDefault(true);
    connect(CancelButton, &QPushButton::clicked, this, &ProgressWindow::StopRequested);
}

void ProgressWindow::SetFraction(int thousandths) {
    if (thousandths < 0) {
        Bar->setRange(0, 0);
        return;
    }
    Bar->setRange(0, 1000);
    Bar->setValue(std::min(thousandths, 1000));
}

void ProgressWindow::SetItem(const QString& name) {
    Item->setText(QFontMetrics(Item->font()).elidedText(name, Qt::ElideMiddle, Item->width()));
}

void ProgressWindow::Finish() {
    finishing_ = true;
    hide();
}

void ProgressWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        emit StopRequested();
        event->accept();
        return;
    }
    TForm::keyPressEvent(event);
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    // The close box stops the work; the window itself goes when the work has ended.
    if (!finishing_) {
        emit StopRequested();
    }
    event->ignore();
}

} // namespace vernisel
