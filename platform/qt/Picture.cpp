/*
 * Puts the platform layer's picture control on a Qt widget: the control creates that widget on its
 * parent form and passes JPEG bytes to it.
 */
#include "platform/qt/Adapter.h"
#include "platform/qt/Controls.h"

namespace vernisel {

Picture::Picture(Form& parent, const Bounds& bounds)
    : Control(parent, Made(new qt::Picture(FormWidgetOf(parent)), bounds)) {
    new ClickFilter(As<qt::Picture>(this), {});
}

bool Picture::LoadJpeg(const std::string& data) {
    qt::Picture* image = As<qt::Picture>(this);
    // Success is read from the widget's state afterwards.
    image->LoadJpeg(QByteArray::fromStdString(data));
    return image->HasPicture();
}

bool Picture::HasPicture() const {
    return As<qt::Picture>(this)->HasPicture();
}

namespace qt {

Picture* Widget(const vernisel::Picture* picture) {
    return As<Picture>(picture);
}

} // namespace qt
} // namespace vernisel
