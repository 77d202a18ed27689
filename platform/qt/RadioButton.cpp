#include "platform/qt/Adapter.h"
#include "platform/qt/Controls.h"

#include <QButtonGroup>

namespace vernisel {

using qt::ToQString;

RadioButton::RadioButton(Form& parent, const Bounds& bounds, std::string_view caption,
                         bool startsGroup)
    : Control(parent, Made(new QRadioButton(ToQString(caption), FormWidgetOf(parent)), bounds)),
      startsGroup_(startsGroup) {
    // A group is the button that starts it and the buttons made after it up to the next
    // that starts one: each joins the group of the radio button made before it.
    auto* button = As<QRadioButton>(this);
    QWidget* form = FormWidgetOf(parent);
    const QList<QRadioButton*> made = form->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    const qsizetype self = made.indexOf(button);
    QButtonGroup* group = !startsGroup && self > 0 ? made[self - 1]->group() : nullptr;
    if (group == nullptr) {
        group = new QButtonGroup(form);
    }
    group->addButton(button);
    QObject::connect(As<QRadioButton>(this), &QRadioButton::clicked,
                     [this] { RunHandler(OnClick); });
}

bool RadioButton::Checked() const {
    return As<QRadioButton>(this)->isChecked();
}

void RadioButton::SetChecked(bool checked) {
    auto* button = As<QRadioButton>(this);
    // An exclusive group keeps its checked button checked; told so, the button is
    // unchecked and the group is left with none.
    QButtonGroup* group = button->group();
    if (!checked && group != nullptr) {
        group->setExclusive(false);
        button->setChecked(false);
        group->setExclusive(true);
        return;
    }
    button->setChecked(checked);
}

namespace qt {

QRadioButton* Widget(const RadioButton* button) {
    return As<QRadioButton>(button);
}

} // namespace qt
} // namespace vernisel
