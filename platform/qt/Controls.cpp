#include "platform/qt/Controls.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <cmath>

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
    const QColor parentColor = memo->parentWidget() != nullptr
                                   ? memo->parentWidget()->palette().color(QPalette::Window)
                                   : palette.color(QPalette::Window);
    palette.setColor(QPalette::Base, parentColor);
    memo->setPalette(palette);
    memo->setFocusPolicy(Qt::NoFocus);
}

void SetBackground(QWidget* control, const QColor& color) {
    QPalette palette = control->palette();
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

namespace {

// The font at the given size: in pixels for a font set in pixels, else in points.
QFont Sized(QFont font, bool pixels, qreal size) {
    if (pixels) {
        font.setPixelSize(static_cast<int>(size));
    } else {
        font.setPointSizeF(size);
    }
    return font;
}

// Whether the font's family has a condensed face of its own, which draws narrower
// letters as they were designed rather than squeezing the normal ones.
bool HasCondensedFace(const QFont& font) {
    QFont condensed = font;
    condensed.setStretch(QFont::SemiCondensed);
    return QFontInfo(condensed).styleName().contains(QLatin1String("Condensed"),
                                                     Qt::CaseInsensitive);
}

} // namespace

void FitText(QWidget* control) {
    if (NeededWidth(control) <= control->width()) {
        return;
    }
    const QFont original = control->font();
    const bool pixels = original.pixelSize() > 0;
    const qreal size = pixels ? original.pixelSize() : original.pointSizeF();
    // Steps of one pixel or half a point; "a point smaller" is one pixel or one point
    // down, the smallest size still easy to read about 70 % of the given one.
    const qreal step = pixels ? 1.0 : 0.5;
    const qreal pointDown = size - 1.0;
    const qreal smallest = pixels ? std::max(9.0, std::floor(size * 0.7))
                                  : std::max(6.5, std::floor(size * 0.7 * 2) / 2);
    const auto fits = [control](const QFont& font) {
        control->setFont(font);
        return NeededWidth(control) <= control->width();
    };

    // Squeezing the letters (a stretch the font has no face for) distorts them, so the
    // text first goes a point smaller, then to the family's condensed face, then smaller
    // still; a squeeze is the last resort.
    for (qreal s = size - step; s >= pointDown; s -= step) {
        if (fits(Sized(original, pixels, s))) {
            return;
        }
    }
    if (HasCondensedFace(original)) {
        QFont condensed = original;
        condensed.setStretch(QFont::SemiCondensed);
        for (qreal s = size; s >= smallest; s -= step) {
            if (fits(Sized(condensed, pixels, s))) {
                return;
            }
        }
    }
    for (qreal s = pointDown - step; s >= smallest; s -= step) {
        if (fits(Sized(original, pixels, s))) {
            return;
        }
    }
    QFont squeezed = Sized(original, pixels, smallest);
    // Stretch factors below this would make the text hard to read.
    constexpr int kNarrowest = 60;
    for (int stretch = 98; stretch >= kNarrowest && !fits(squeezed); stretch -= 2) {
        squeezed.setStretch(stretch);
    }
}

QFont LabelFont(const QFont& base, int pixelHeight, bool bold) {
    QFont font = base;
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

} // namespace vernisel
