#include "platform/qt/Adapter.h"
#include "platform/qt/Controls.h"

namespace vernisel {

using qt::ToQString;

RadioButton::RadioButton(Form& parent, const Bounds& bounds, std::string_view caption,
                         bool startsGroup)
    : Control(parent, Made(new QRadioButton(ToQString(caption), FormWidgetOf(parent)), bounds)),
      startsGroup_(startsGroup) {
    // Qt groups the radio buttons of one parent by themselves.
    QObject::connect(As<QRadioButton>(this), &QRadioButton::clicked,
                     [this] { RunHandler(OnClick); });
}

bool RadioButton::Checked() const {
    return As<QRadioButton>(this)->isChecked();
}

void RadioButton::SetChecked(bool checked) {
    As<QRadioButton>(this)->setChecked(checked);
}

namespace qt {

QRadioButton* Widget(const RadioButton* button) {
    return As<QRadioButton>(button);
}

} // namespace qt
} // namespace vernisel
