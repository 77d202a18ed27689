#pragma once

#include "platform/Application.h"
#include "platform/qt/Form.h"

#include <QColor>
#include <QObject>
#include <functional>

class QPlainTextEdit;
class QWidget;

namespace vernisel {

// The colour of the drive selectors and folder lists, kSelectorColor.
inline QColor SelectorColor() {
    return qt::Form::FromColorValue(kSelectorColor);
}

// A read-only heading memo: flat, a thin raised edge, the parent's colour, no scroll bars.
void SetUpHeadingMemo(QPlainTextEdit* memo, const QString& text);

// Colours a control's background (the list area and the button face).
void SetBackground(QWidget* control, const QColor& color);

// Makes the control's font just small enough that its text shows whole within the
// control's fixed size: the layouts' sizes were made for a narrower font than the sans
// font that stands in for it here. In order: a point smaller, the family's condensed
// face (from the given size down), smaller still down to about 70 %, and only then a
// squeezed (distorted) stretch.
void FitText(QWidget* control);

// A label font of the given height in pixels.
QFont LabelFont(const QFont& base, int pixelHeight, bool bold = false);

} // namespace vernisel
