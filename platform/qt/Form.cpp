/*
 * Sets up a top-level window on QWidget: the constructor applies flags, colour and font,
 * SetClientSize fixes and centres it, and contextMenuEvent opens the menu that SetPopupMenu
 * stored. The menu is held as a plain pointer and is never deleted here, so it must outlive its
 * use by the form or be replaced with null first.
 */
#include "platform/qt/Form.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

namespace vernisel::qt {
namespace {

Qt::WindowFlags FlagsFor(Form::Border border) {
    // Both borders carry a caption and a close box only: no minimise or maximise box.
    const Qt::WindowFlags common =
        Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (border == Form::Border::ToolWindow) {
        return Qt::Tool | common;
    }
    return Qt::Window | common | Qt::MSWindowsFixedSizeDialogHint;
}

} // namespace

// 0x00C08040 gives red 0x40, green 0x80 and blue 0xC0. Bits above the low 24 are masked off, and
// the colour is opaque.
QColor Form::FromColorValue(unsigned int value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

QColor Form::DefaultColor() {
    return FromColorValue(kFormColor);
}

QFont Form::DefaultFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

Form::Form(Border border) : QWidget(nullptr, FlagsFor(border)) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, DefaultColor());
    setPalette(palette);
    setAutoFillBackground(true);
    setFont(DefaultFont());
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void Form::SetClientSize(int width, int height) {
    setFixedSize(width, height);
    QScreen* screen = this->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    // With no screen at all the size is still fixed and the position is left alone.
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        // The area's own origin is added because it need not be (0, 0). On a 1920 by 1040 area at
        // the origin, a 400 by 300 form goes to (760, 370).
        move(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);
    }
}

void Form::SetCaption(const QString& caption) {
    setWindowTitle(caption);
}

void Form::SetPopupMenu(QMenu* menu) {
    popupMenu_ = menu;
    if (popupMenu_ != nullptr) {
        // A menu is a window of its own and would take the desktop's larger font.
        popupMenu_->setFont(font());
    }
}

QMenu* Form::PopupMenu() const {
    return popupMenu_;
}

void Form::SetHelpContext(int context) {
    helpContext_ = context;
}

int Form::HelpContext() const {
    return helpContext_;
}

void Form::Show() {
    // Showing a window that is already visible does not bring it forward, hence the two calls
    // after it.
    show();
    raise();
    activateWindow();
}

void Form::Hide() {
    hide();
}

void Form::Close() {
    close();
}

void Form::Place(QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(left, top, width, height);
}

void Form::contextMenuEvent(QContextMenuEvent* event) {
    if (popupMenu_ == nullptr) {
        event->ignore();
        return;
    }
    // In the font of the window it opens on (one menu may serve several windows).
    popupMenu_->setFont(font());
    // Runs its own event loop and returns once the menu has closed.
    popupMenu_->exec(event->globalPos());
    event->accept();
}

} // namespace vernisel::qt
