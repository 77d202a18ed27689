/*
 * Builds test images, puts a shell script in the place of the desktop's opener, and runs the event
 * loop until a condition holds. The script and FakeOpener share only a log file in the temporary
 * folder: the script appends to it and Opened() reads it back. PATH is changed for the whole
 * process.
 */
#include "support/QtTestSupport.h"

#include "support/Jpeg.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdlib>

namespace vernisel::test {

QByteArray EncodeJpeg(int width, int height, int components, bool progressive, QColor left,
                      QColor right) {
    const std::string bytes = MakeJpeg(
        {.width = width, .height = height, .components = components, .progressive = progressive},
        [&](int x, int, unsigned char* pixel) {
            // Width 5 gives columns 0 and 1 to left, 2 to 4 to right.
            const QColor c = x < width / 2 ? left : right;
            // Grey takes the red channel alone, so the default colours still differ: 255 and 0.
            pixel[0] = static_cast<unsigned char>(c.red());
            if (components == 3) {
                pixel[1] = static_cast<unsigned char>(c.green());
                pixel[2] = static_cast<unsigned char>(c.blue());
            }
        });
    return QByteArray::fromStdString(bytes);
}

FakeOpener::FakeOpener(int status, bool present) : path_(qgetenv("PATH")) {
    if (present) {
        const std::string script = folder_ / "xdg-open";
        // $0 is the script's own path, so the log lands beside it.
        WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$0.log\"\nexit " +
                              std::to_string(status) + "\n");
        QFile::setPermissions(QFile::decodeName(script.c_str()),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("PATH", QByteArray::fromStdString(folder_.Path()));
}

FakeOpener::~FakeOpener() {
    qputenv("PATH", path_);
}

QList<QUrl> FakeOpener::Opened() const {
    QList<QUrl> opened;
    QFile log(QFile::decodeName((folder_ / "xdg-open.log").c_str()));
    // No log yet means nothing was opened.
    if (!log.open(QIODevice::ReadOnly)) {
        return opened;
    }
    for (const QByteArray& line : log.readAll().split('\n')) {
        if (!line.isEmpty()) {
            opened.append(QUrl::fromLocalFile(QFile::decodeName(line)));
        }
    }
    return opened;
}

bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 180000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Keeps an idle wait from spinning.
        QThread::msleep(5);
    }
    return true;
}

} // namespace vernisel::test
