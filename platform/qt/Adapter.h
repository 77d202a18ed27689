#pragma once

// How the platform layer's controls (platform/*.h) reach the Qt widgets behind them,
// for the files that join the two, one per control.

#include "platform/qt/Native.h"

#include <QMouseEvent>
#include <memory>

namespace vernisel {

template <class W> W* As(const Control* control) {
    return control != nullptr ? qobject_cast<W*>(control->GetNative().widget.data()) : nullptr;
}

inline QWidget* FormWidgetOf(Form& form) {
    return form.GetNative().widget.get();
}

inline QColor Color(ColorValue value) {
    return qt::Form::FromColorValue(value);
}

// Places a new widget on its form and shows it there.
template <class W> std::unique_ptr<Control::Native> Made(W* widget, const Bounds& bounds) {
    qt::Form::Place(widget, bounds.left, bounds.top, bounds.width, bounds.height);
    auto native = std::make_unique<Control::Native>();
    native->widget = widget;
    return native;
}

// Takes a control's mouse presses, so that they never reach the form, and calls
// clicked for a click: the left button goes up over the control it went down on.
class ClickFilter final : public QObject {
public:
    ClickFilter(QWidget* control, std::function<void()> clicked)
        : QObject(control), clicked_(std::move(clicked)) {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            auto* control = static_cast<QWidget*>(watched);
            if (mouse->button() == Qt::LeftButton &&
                control->rect().contains(mouse->position().toPoint())) {
                RunHandler(clicked_);
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    std::function<void()> clicked_;
};

} // namespace vernisel
