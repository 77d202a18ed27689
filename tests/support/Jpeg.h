#pragma once

// Real JPEG files for the tests, made with libjpeg's compressor. Plain C++: the
// end-to-end album driver uses it without Qt.

#include <functional>
#include <string>

namespace vernisel::test {

struct JpegShape {
    int width = 0;
    int height = 0;
    int components = 3; // 3: RGB; 1: grey
    bool progressive = false;
    int quality = 95;
};

// The colour of the pixel at (x, y): components values (red, green, blue, or grey).
using PaintPixel = std::function<void(int x, int y, unsigned char* pixel)>;

// The bytes of a JPEG file of that shape with the picture paint gives.
std::string MakeJpeg(const JpegShape& shape, const PaintPixel& paint);

} // namespace vernisel::test
