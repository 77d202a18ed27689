// The platform layer's BusyCursor on Qt's override cursor.
#include "platform/BusyCursor.h"

#include <QApplication>
#include <QCursor>

namespace vernisel {

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

} // namespace vernisel
