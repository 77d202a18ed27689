#pragma once

// What the tests of the Qt layers share besides support/TestSupport.h; their main is
// QtTestMain.cpp.

#include "support/TestSupport.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QUrl>
#include <functional>
#include <string>

namespace vernisel::test {

// A JPEG made here with libjpeg's compressor: the left half in `left`, the right half in
// `right`; grey when components is 1.
QByteArray EncodeJpeg(int width, int height, int components, bool progressive,
                      QColor left = Qt::red, QColor right = Qt::blue);

// Stands in for the desktop's file opener (xdg-open) while it lives: PATH holds only a
// script of that name that notes each file it is asked to open and ends with status
// (xdg-open's 3: no program takes the file; 4: the program failed). With present false,
// PATH holds no opener at all.
class FakeOpener {
public:
    explicit FakeOpener(int status = 0, bool present = true);
    ~FakeOpener();
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    // The files it was asked to open so far, as local file URLs.
    QList<QUrl> Opened() const;

private:
    TempFolder folder_;
    QByteArray path_;
};

// Handles events until done() holds; false when it still does not after a long while
// (a guard against a hang, not a measure of speed).
bool WaitFor(const std::function<bool()>& done);

} // namespace vernisel::test
