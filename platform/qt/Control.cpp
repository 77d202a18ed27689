#include "platform/qt/Adapter.h"
#include "platform/qt/Controls.h"

#include <QFontMetricsF>

namespace vernisel {

using qt::ToQString;
using qt::ToUtf8;

Control::Control(Form& parent, std::unique_ptr<Native> native)
    : parent_(parent), native_(std::move(native)) {}

Control::~Control() {
    delete native_->widget.data();
}

// The widget goes with its parent, the form's widget: a control that outlives its
// form has none left, and is neither enabled nor visible.
void Control::SetSystemEnabled(bool enabled) {
    if (QWidget* widget = native_->widget)
        widget->setEnabled(enabled);
}

bool Control::Enabled() const {
    const QWidget* widget = native_->widget;
    return widget != nullptr && widget->isEnabled();
}

void Control::SetSystemVisible(bool visible) {
    if (QWidget* widget = native_->widget)
        widget->setVisible(visible);
}

bool Control::Visible() const {
    const QWidget* widget = native_->widget;
    return widget != nullptr && widget->isVisibleTo(widget->parentWidget());
}

void Control::SetText(std::string_view text) {
    QWidget* widget = native_->widget;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(ToQString(text));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(ToQString(text));
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
        memo->setPlainText(ToQString(text));
    } else if (auto* edit = qobject_cast<qt::SpinEdit*>(widget)) {
        edit->SetText(ToQString(text));
    }
}

std::string Control::Text() const {
    QWidget* widget = native_->widget;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return ToUtf8(button->text());
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return ToUtf8(label->text());
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
        return ToUtf8(memo->toPlainText());
    }
    if (auto* edit = qobject_cast<qt::SpinEdit*>(widget)) {
        return ToUtf8(edit->Text());
    }
    return {};
}

void Control::SetFocus() {
    QWidget* widget = native_->widget;
    if (widget == nullptr) {
        return;
    }
    // Marked as the keyboard's: the styles draw the focus only where the keyboard moved
    // it, and Qt marks so only a focus moved by a Tab key itself.
    widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    widget->setFocus(Qt::TabFocusReason);
}

bool Control::Focused() const {
    const QWidget* widget = native_->widget;
    const QWidget* focus = widget != nullptr ? widget->window()->focusWidget() : nullptr;
    // A spin edit's focus is on the field inside it.
    return focus != nullptr && (focus == widget || widget->isAncestorOf(focus));
}

bool Control::TabStop() const {
    const QWidget* widget = native_->widget;
    // A spin edit passes its focus to the field inside it.
    while (widget != nullptr && widget->focusProxy() != nullptr) {
        widget = widget->focusProxy();
    }
    return widget != nullptr && (widget->focusPolicy() & Qt::TabFocus) != 0;
}

void Control::FitText(int /*margin*/) {
    // Qt's styles know the margins of their controls.
    vernisel::FitText(native_->widget);
}

void FitTextAlike(std::initializer_list<Control*> controls) {
    QWidget* narrowest = nullptr;
    for (Control* control : controls) {
        control->FitText();
        QWidget* widget = control->GetNative().widget;
        if (narrowest == nullptr || QFontMetricsF(widget->font()).averageCharWidth() <
                                        QFontMetricsF(narrowest->font()).averageCharWidth()) {
            narrowest = widget;
        }
    }
    if (narrowest == nullptr) {
        return;
    }
    const QFont font = narrowest->font();
    for (Control* control : controls) {
        control->GetNative().widget->setFont(font);
    }
}

} // namespace vernisel
