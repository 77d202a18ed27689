/*
 * Shows a decoded JPEG in a static control and owns the bitmap. LoadJpeg decodes, hands the new
 * bitmap to the control and only then frees the one before, so the control does not draw from a
 * deleted bitmap. The platform layer's Picture passes its calls on.
 */
#include "platform/win32/Adapter.h"
#include "platform/win32/Controls.h"
#include "platform/win32/Jpeg.h"

#include <commctrl.h>

namespace vernisel::win32 {

Picture::Picture(Form& parent, const Bounds& bounds)
    : Control(parent, WC_STATICW, SS_BITMAP | SS_NOTIFY, 0, bounds) {}

Picture::~Picture() {
    if (bitmap_ != nullptr) {
        // A static control does not free a bitmap it was given, so it is detached here and then
        // deleted.
        SendMessageW(hwnd_, STM_SETIMAGE, IMAGE_BITMAP, 0);
        DeleteObject(bitmap_);
    }
}

bool Picture::LoadJpeg(const std::string& data) {
    // Data that does not decode gives null, which clears the picture shown before.
    HBITMAP bitmap = DecodeJpeg(data, parent_);
    HBITMAP old = reinterpret_cast<HBITMAP>(
        SendMessageW(hwnd_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    // The control keeps the bitmap it was given; one it made itself would be returned
    // here and is ours to free as well.
    if (old != nullptr && old != bitmap) {
        DeleteObject(old);
    }
    // Usually old is the previous bitmap_ and already deleted above; the comparison prevents a
    // second delete.
    if (bitmap_ != nullptr && bitmap_ != old) {
        DeleteObject(bitmap_);
    }
    bitmap_ = bitmap;
    return bitmap_ != nullptr;
}

SIZE Picture::PictureSize() const {
    BITMAP info{};
    if (bitmap_ == nullptr || GetObjectW(bitmap_, sizeof(info), &info) == 0) {
        return {0, 0};
    }
    return {info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight};
}

} // namespace vernisel::win32

namespace vernisel {

Picture::Picture(Form& parent, const Bounds& bounds)
    : Control(parent, win32::Made(win32::FormOf(parent).Add<win32::Picture>(bounds))) {}

bool Picture::LoadJpeg(const std::string& data) {
    return win32::As<win32::Picture>(this)->LoadJpeg(data);
}

bool Picture::HasPicture() const {
    return win32::As<win32::Picture>(this)->HasPicture();
}

} // namespace vernisel
