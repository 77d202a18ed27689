// The platform layer's Form on Qt: each call to the form's widget (qt::Form).
#include "platform/qt/Native.h"

#include <algorithm>

namespace vernisel {

using qt::ToQString;
using qt::ToUtf8;

Form::Form(Border border) : native_(std::make_unique<Native>()) {
    native_->widget = std::make_unique<qt::FormWidget>(*this, border == Border::ToolWindow
                                                                  ? qt::Form::Border::ToolWindow
                                                                  : qt::Form::Border::Dialog);
}

Form::Form(std::unique_ptr<Native> native) : native_(std::move(native)) {}

Form::~Form() {
    // The controls go before the form's widget, their parent.
    controls_.clear();
}

void Form::SetCaption(std::string_view caption) {
    native_->widget->SetCaption(ToQString(caption));
}

std::string Form::Caption() const {
    return ToUtf8(native_->widget->windowTitle());
}

void Form::SetClientSize(int width, int height) {
    native_->widget->SetClientSize(width, height);
}

void Form::SetColor(ColorValue color) {
    QPalette palette = native_->widget->palette();
    palette.setColor(QPalette::Window, qt::Form::FromColorValue(color));
    native_->widget->setPalette(palette);
}

void Form::SetPopupMenu(PopupMenu* menu) {
    popupMenu_ = menu;
    native_->widget->SetPopupMenu(menu != nullptr ? menu->GetNative().menu.get() : nullptr);
}

void Form::SetHelpContext(int context) {
    native_->widget->SetHelpContext(context);
}

int Form::HelpContext() const {
    return native_->widget->HelpContext();
}

void Form::ShowOnScreen() {
    qt::Form& widget = *native_->widget;
    // A form with keys of its own and no control that takes the keyboard takes it
    // itself, so that its keys reach it.
    if (OnKeyDown && widget.focusPolicy() == Qt::NoFocus) {
        const QList<QWidget*> controls = widget.findChildren<QWidget*>();
        if (std::none_of(controls.begin(), controls.end(),
                         [](const QWidget* c) { return c->focusPolicy() != Qt::NoFocus; })) {
            widget.setFocusPolicy(Qt::StrongFocus);
        }
    }
    widget.Show();
}

void Form::FocusItself() {
    if (QWidget* focus = native_->widget->focusWidget()) {
        // The window then gets the keys itself.
        focus->clearFocus();
    }
}

void Form::Hide() {
    native_->widget->Hide();
}

bool Form::Visible() const {
    return native_->widget->isVisible();
}

} // namespace vernisel
