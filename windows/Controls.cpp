/*
 * Sets the look of single controls through Qt palettes and fonts: a read-only heading that blends
 * into its parent, a coloured background, a label font with a fixed pixel height. Palettes are
 * copied, changed and set back, so roles not named here stay as they were.
 */
#include "windows/Controls.h"

#include <QFont>
#include <QPalette>
#include <QPlainTextEdit>

namespace vernisel {

void SetUpHeadingMemo(QPlainTextEdit* memo, const QString& text) {
    memo->setReadOnly(true);
    memo->setPlainText(text);
    memo->setFrameStyle(QFrame::Panel | QFrame::Raised);
    memo->setLineWidth(1);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->document()->setDocumentMargin(1);
    // The parent's colour shows through the text area.
    QPalette palette = memo->palette();
    // Read once, so the memo must already have its parent; without one its own window colour is
    // used.
    const QColor parentColor = memo->parentWidget() != nullptr
                                   ? memo->parentWidget()->palette().color(QPalette::Window)
                                   : palette.color(QPalette::Window);
    palette.setColor(QPalette::Base, parentColor);
    memo->setPalette(palette);
    memo->setFocusPolicy(Qt::NoFocus);
}

void SetBackground(QWidget* control, const QColor& color) {
    QPalette palette = control->palette();
    // Both roles are set because controls differ in which one they paint with: text fields use
    // Base, push buttons use Button.
    palette.setColor(QPalette::Base, color);
    palette.setColor(QPalette::Button, color);
    control->setPalette(palette);
}

QFont LabelFont(const QFont& base, int pixelHeight, bool bold) {
    QFont font = base;
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

} // namespace vernisel
