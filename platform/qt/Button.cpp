#include "platform/qt/Adapter.h"
#include "platform/qt/Controls.h"

namespace vernisel {

using qt::ToQString;

Button::Button(Form& parent, const Bounds& bounds, std::string_view caption)
    : Control(parent, Made(new QPushButton(ToQString(caption), FormWidgetOf(parent)), bounds)) {
    // Enter presses the focused button, as in a dialog on both systems; Qt does so only
    // for buttons in a QDialog unless told.
    As<QPushButton>(this)->setAutoDefault(true);
    QObject::connect(As<QPushButton>(this), &QPushButton::clicked, [this] { RunHandler(OnClick); });
}

namespace qt {

QPushButton* Widget(const Button* button) {
    return As<QPushButton>(button);
}

} // namespace qt
} // namespace vernisel
