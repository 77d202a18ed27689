/*
 * Implements a text label on QLabel that can be clicked and restyled. The constructor creates the
 * widget under the form's widget, and the setters reach it again through As.
 */
#include "platform/qt/Adapter.h"
#include "platform/qt/Controls.h"

namespace vernisel {

using qt::ToQString;

Label::Label(Form& parent, const Bounds& bounds, std::string_view caption)
    : Control(parent, Made(new QLabel(ToQString(caption), FormWidgetOf(parent)), bounds)) {
    // QLabel has no click signal, so a filter supplies it. OnClick is read at each click, so a
    // handler may be set later.
    new ClickFilter(As<QLabel>(this), [this] { RunHandler(OnClick); });
}

void Label::SetFont(int pixelHeight, bool bold) {
    QLabel* label = As<QLabel>(this);
    // Starts from the form's font, not the label's current one.
    label->setFont(LabelFont(FormWidgetOf(Parent())->font(), pixelHeight, bold));
}

void Label::SetTextColor(ColorValue color) {
    QLabel* label = As<QLabel>(this);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Color(color));
    label->setPalette(palette);
}

void Label::SetHandCursor(bool hand) {
    QLabel* label = As<QLabel>(this);
    if (hand) {
        label->setCursor(Qt::PointingHandCursor);
    } else {
        label->unsetCursor();
    }
}

namespace qt {

QLabel* Widget(const Label* label) {
    return As<QLabel>(label);
}

} // namespace qt
} // namespace vernisel
