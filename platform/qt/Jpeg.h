#pragma once

#include <QByteArray>
#include <QImage>
#include <QLabel>

namespace vernisel::qt {

// Decodes JPEG data through libjpeg's decompression interface. A broken or truncated
// image gives a null QImage, never a crash.
QImage DecodeJpeg(const QByteArray& data);

// Picture control: shows a JPEG picture, sized to its picture.
class Picture : public QLabel {
    Q_OBJECT
public:
    explicit Picture(QWidget* parent = nullptr);
    void LoadJpeg(const QByteArray& data); // empty picture when it does not decode
    bool HasPicture() const;
};

} // namespace vernisel::qt
