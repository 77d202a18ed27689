// What the system tells a platform form's window on Qt, passed on to the form: the
// close box, keys, mouse presses and Tab.
#include "platform/Application.h"
#include "platform/qt/Native.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace vernisel {

Key KeyOf(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Escape:
        return Key::Escape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Key::Enter;
    case Qt::Key_F1:
        return Key::F1;
    case Qt::Key_Up:
        return Key::Up;
    case Qt::Key_Down:
        return Key::Down;
    default:
        return Key::Other;
    }
}

namespace qt {

FormWidget::FormWidget(vernisel::Form& owner, Border border) : Form(border), owner_(owner) {}

void FormWidget::closeEvent(QCloseEvent* event) {
    // The close box, the window manager's Alt+F4 and QWidget::close(): the form's
    // closing rules decide, and hide the form when it closes.
    event->setAccepted(owner_.Close());
}

void FormWidget::keyPressEvent(QKeyEvent* event) {
    if (owner_.OnKeyDown) {
        const Key key = KeyOf(event->key());
        RunHandler([this, key] { owner_.OnKeyDown(key); });
    }
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && HelpContext() != 0 &&
        Application != nullptr) {
        Application->ShowHelp();
        event->accept();
        return;
    }
    Form::keyPressEvent(event);
}

bool FormWidget::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab by the program's own rule; a form with no control of the
    // platform layer (the progress window) keeps Qt's.
    return owner_.FocusNext(next) || Form::focusNextPrevChild(next);
}

void FormWidget::mousePressEvent(QMouseEvent* event) {
    if (owner_.OnMouseDown) {
        RunHandler(owner_.OnMouseDown);
        event->accept();
        return;
    }
    Form::mousePressEvent(event);
}

} // namespace qt
} // namespace vernisel
