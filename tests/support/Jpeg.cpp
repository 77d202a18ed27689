/*
 * Compresses a picture in memory with libjpeg, one row at a time: paint fills the row pixel by
 * pixel, and the compressor takes it before the same storage is painted again. libjpeg's standard
 * error handler is kept, so a fatal error ends the process.
 */
#include "support/Jpeg.h"

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace vernisel::test {

std::string MakeJpeg(const JpegShape& shape, const PaintPixel& paint) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(shape.width);
    info.image_height = static_cast<JDIMENSION>(shape.height);
    info.input_components = shape.components;
    info.in_color_space = shape.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space and reset quality and scans, so they go between those
    // settings.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, shape.quality, TRUE);
    if (shape.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    const auto components = static_cast<std::size_t>(shape.components);
    std::vector<unsigned char> row(static_cast<std::size_t>(shape.width) * components);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < shape.width; ++x)
            paint(x, y, &row[static_cast<std::size_t>(x) * components]);
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // libjpeg leaves the buffer to its caller, so the bytes are copied before it is freed.
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

} // namespace vernisel::test
