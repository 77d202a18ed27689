/*
 * Turns JPEG bytes into a bitmap through a chain of WIC objects: stream, decoder, first frame,
 * converter to 24-bit BGR and, if the form's scale asks for it, a scaler. The end of the chain
 * copies its pixels straight into a DIB section. Any step that fails ends in null, and the COM
 * objects made so far are released as their holders leave scope. The caller owns the returned
 * bitmap and frees it with DeleteObject.
 */
#include "platform/win32/Jpeg.h"

#include <shlwapi.h>
#include <wincodec.h>

namespace vernisel::win32 {

namespace {

// Releases a COM interface at the end of its scope.
template <class T> struct Released {
    T* p = nullptr;
    ~Released() {
        if (p != nullptr) {
            p->Release();
        }
    }
    // Hands out the raw slot for a call to fill. It releases nothing first, so use it on an empty
    // holder.
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

} // namespace

HBITMAP DecodeJpeg(const std::string& data, const Form& form) {
    if (data.empty()) {
        return nullptr;
    }
    Released<IWICImagingFactory> factory;
    // COM must be initialised on the calling thread, else this fails and the result is null.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(&factory)))) {
        return nullptr;
    }
    Released<IStream> stream;
    stream.p = SHCreateMemStream(reinterpret_cast<const BYTE*>(data.data()),
                                 static_cast<UINT>(data.size()));
    if (stream.p == nullptr) {
        return nullptr;
    }
    Released<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromStream(stream.p, &GUID_ContainerFormatJpeg,
                                                WICDecodeMetadataCacheOnDemand, &decoder))) {
        return nullptr;
    }
    Released<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, &frame))) {
        return nullptr;
    }
    Released<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone,
                                     nullptr, 0.0, WICBitmapPaletteTypeCustom))) {
        return nullptr;
    }
    UINT width = 0;
    UINT height = 0;
    if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0) {
        return nullptr;
    }
    // Drawn at the size its frame has on this screen.
    IWICBitmapSource* source = converter.p;
    Released<IWICBitmapScaler> scaler;
    // At 120 DPI a picture 200 pixels wide is shown at 200 * 120 / 96 = 250; at 96 DPI the sizes
    // match and no scaler is made.
    const auto shownWidth = static_cast<UINT>(form.Scaled(static_cast<int>(width)));
    const auto shownHeight = static_cast<UINT>(form.Scaled(static_cast<int>(height)));
    if (shownWidth != width || shownHeight != height) {
        if (FAILED(factory->CreateBitmapScaler(&scaler)) ||
            FAILED(scaler->Initialize(converter.p, shownWidth, shownHeight,
                                      WICBitmapInterpolationModeFant))) {
            return nullptr;
        }
        source = scaler.p;
        width = shownWidth;
        height = shownHeight;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height); // top-down, as WIC gives rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) {
        return nullptr;
    }
    // For a width of 5, 15 bytes of pixels round up to a stride of 16.
    const UINT stride = (width * 3 + 3) & ~3U; // rows of a DIB end on four bytes
    // WIC does its work on demand, so damaged image data may show up as late as this call. The DIB
    // is no COM object and has to be deleted by hand.
    if (FAILED(source->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits)))) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

} // namespace vernisel::win32
