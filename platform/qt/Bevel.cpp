/*
 * Puts a framed box on a form: a QFrame child of the form's widget, sunken for LoweredBox and
 * raised for any other shape, with a click filter attached.
 */
#include "platform/qt/Adapter.h"
#include "platform/qt/Controls.h"

namespace vernisel {

Bevel::Bevel(Form& parent, const Bounds& bounds, Shape shape)
    : Control(parent, Made(new QFrame(FormWidgetOf(parent)), bounds)) {
    QFrame* frame = As<QFrame>(this);
    frame->setFrameStyle(shape == Shape::LoweredBox ? (QFrame::Box | QFrame::Sunken)
                                                    : (QFrame::Box | QFrame::Raised));
    new ClickFilter(frame, {});
}

namespace qt {

QFrame* Widget(const Bevel* bevel) {
    return As<QFrame>(bevel);
}

} // namespace qt
} // namespace vernisel
