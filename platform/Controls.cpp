/*
 * Sets colours and fonts on Qt widgets and narrows text to fit a fixed width. FitText alternates
 * between measuring with NeededWidth and setting a narrower font, so the widget needs its final
 * width, text and font beforehand. The colour helpers change a copy of the widget's palette and
 * set it back, leaving its other colours alone.
 */
#include "platform/Controls.h"

#include <QFont>
#include <QFontMetrics>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

namespace vernisel {

void SetUpHeadingMemo(QPlainTextEdit* memo, const QString& text) {
    memo->setReadOnly(true);
    memo->setPlainText(text);
    memo->setFrameStyle(QFrame::Panel | QFrame::Raised);
    memo->setLineWidth(1);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // This margin and the frame width are counted again in NeededWidth, which reads them from the
    // memo.
    memo->document()->setDocumentMargin(1);
    // The parent's colour shows through the text area.
    QPalette palette = memo->palette();
    // The colour is read once, so the memo needs its parent by now and does not follow a later
    // change of the parent's palette.
    const QColor parentColor = memo->parentWidget() != nullptr
                                   ? memo->parentWidget()->palette().color(QPalette::Window)
                                   : palette.color(QPalette::Window);
    palette.setColor(QPalette::Base, parentColor);
    memo->setPalette(palette);
    memo->setFocusPolicy(Qt::NoFocus);
}

void SetBackground(QWidget* control, const QColor& color) {
    QPalette palette = control->palette();
    // Base fills text areas and Button fills button faces, so setting both serves either sort of
    // control.
    palette.setColor(QPalette::Base, color);
    palette.setColor(QPalette::Button, color);
    control->setPalette(palette);
}

namespace {

// The width the control's text needs at its current font.
int NeededWidth(QWidget* control) {
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        int widest = 0;
        const QFontMetrics metrics(memo->font());
        // Lines do not wrap, so the widest one decides the width.
        for (const QString& line : memo->toPlainText().split(QLatin1Char('\n'))) {
            widest = std::max(widest, metrics.horizontalAdvance(line));
        }
        const int margins = 2 * static_cast<int>(memo->document()->documentMargin()) +
                            2 * memo->frameWidth() + memo->cursorWidth();
        return widest + margins;
    }
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        // A push button's size hint has a floor of the style's; only the text counts here.
        const QStyle* style = button->style();
        return QFontMetrics(button->font()).horizontalAdvance(button->text()) +
               2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
               2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    }
    return control->sizeHint().width();
}

} // namespace

void FitText(QWidget* control) {
    // Stretch factors below this would make the text hard to read.
    constexpr int kNarrowest = 60;
    // The width is measured again before each step of 2, and the first stretch that fits ends the
    // loop. Text that fits from the start keeps its font untouched; text still too wide at 60
    // stays at 60 and is cut off.
    for (int stretch = 100; stretch >= kNarrowest && NeededWidth(control) > control->width();
         stretch -= 2) {
        QFont font = control->font();
        font.setStretch(stretch);
        control->setFont(font);
    }
}

QFont LabelFont(const QFont& base, int pixelHeight, bool bold) {
    QFont font = base;
    // A pixel size replaces any point size in base, while the face and other attributes carry
    // over.
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

} // namespace vernisel
