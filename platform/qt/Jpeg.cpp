#include "platform/qt/Jpeg.h"

#include <QPixmap>
#include <csetjmp>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

namespace vernisel::qt {
namespace {

// Pictures beyond this many pixels are refused rather than allocated: a few corrupt
// header bytes must not ask for gigabytes.
constexpr unsigned long long kMaxPixels = 64ull * 1024 * 1024;

// libjpeg reports a fatal error by calling error_exit, which must not return; it jumps
// back to the setjmp of the step that was running. Only plain C data lives across those
// jumps: the QImage is made between the steps, outside any setjmp.
struct Decoder {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    std::jmp_buf jump;
    bool created;
};

[[noreturn]] void ErrorExit(j_common_ptr info) {
    auto* decoder = static_cast<Decoder*>(info->client_data);
    std::longjmp(decoder->jump, 1);
}

void EmitMessage(j_common_ptr info, int level) {
    // A warning about data that ends too soon means a truncated file: the rest of the
    // picture would be grey filler, so it counts as a failure. Other warnings (such as
    // stray bytes between markers, common in cameras' files) are let pass.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
        ErrorExit(info);
    }
}

void OutputMessage(j_common_ptr) {
    // Nothing goes to stderr: a picture that does not decode is simply left empty.
}

bool StartDecoding(Decoder* decoder, const unsigned char* data, unsigned long size) {
    if (setjmp(decoder->jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&decoder->info);
    decoder->created = true;
    decoder->info.client_data = decoder;
    jpeg_mem_src(&decoder->info, data, size);
    if (jpeg_read_header(&decoder->info, TRUE) != JPEG_HEADER_OK) {
        return false;
    }
    // Grey pictures come out as RGB too, so the caller always gets three channels.
    decoder->info.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&decoder->info);
    if (static_cast<unsigned long long>(decoder->info.output_width) * decoder->info.output_height >
        kMaxPixels) {
        return false;
    }
    jpeg_start_decompress(&decoder->info);
    return decoder->info.output_components == 3;
}

bool ReadPixels(Decoder* decoder, unsigned char* bits, qsizetype bytesPerLine) {
    if (setjmp(decoder->jump) != 0) {
        return false;
    }
    while (decoder->info.output_scanline < decoder->info.output_height) {
        JSAMPROW row = bits + static_cast<qsizetype>(decoder->info.output_scanline) * bytesPerLine;
        if (jpeg_read_scanlines(&decoder->info, &row, 1) != 1) {
            return false;
        }
    }
    jpeg_finish_decompress(&decoder->info);
    return true;
}

} // namespace

QImage DecodeJpeg(const QByteArray& data) {
    if (data.isEmpty()) {
        return {};
    }
    Decoder decoder{};
    decoder.info.err = jpeg_std_error(&decoder.errors);
    decoder.errors.error_exit = ErrorExit;
    decoder.errors.emit_message = EmitMessage;
    decoder.errors.output_message = OutputMessage;
    // The error routines find the decoder through client_data, which
    // jpeg_create_decompress keeps when it clears the rest of the struct.
    decoder.info.client_data = &decoder;

    QImage image;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    if (StartDecoding(&decoder, bytes, static_cast<unsigned long>(data.size()))) {
        image = QImage(static_cast<int>(decoder.info.output_width),
                       static_cast<int>(decoder.info.output_height), QImage::Format_RGB888);
        if (image.isNull() || !ReadPixels(&decoder, image.bits(), image.bytesPerLine())) {
            image = QImage();
        }
    }
    if (decoder.created) {
        jpeg_destroy_decompress(&decoder.info);
    }
    return image;
}

Picture::Picture(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Picture::LoadJpeg(const QByteArray& jpeg) {
    const QImage picture = DecodeJpeg(jpeg);
    if (picture.isNull()) {
        clear();
        return;
    }
    setPixmap(QPixmap::fromImage(picture));
    // Sized to its picture, as the About window's photograph is laid out.
    resize(picture.size());
}

bool Picture::HasPicture() const {
    return !pixmap().isNull();
}

} // namespace vernisel::qt
