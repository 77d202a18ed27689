#pragma once

// What the tests of the Qt layers share besides support/TestSupport.h; their main is
// QtTestMain.cpp.

#include "support/TestSupport.h"

#include <QByteArray>
#include <QColor>

namespace vernisel::test {

// A JPEG made here with libjpeg's compressor: the left half in `left`, the right half in
// `right`; grey when components is 1.
QByteArray EncodeJpeg(int width, int height, int components, bool progressive,
                      QColor left = Qt::red, QColor right = Qt::blue);

} // namespace vernisel::test
