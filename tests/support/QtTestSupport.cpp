#include "support/QtTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace vernisel::test {

QByteArray EncodeJpeg(int width, int height, int components, bool progressive, QColor left,
                      QColor right) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width * components));
    for (int x = 0; x < width; ++x) {
        const QColor c = x < width / 2 ? left : right;
        if (components == 1) {
            row[static_cast<std::size_t>(x)] = static_cast<unsigned char>(c.red());
        } else {
            row[static_cast<std::size_t>(x * 3)] = static_cast<unsigned char>(c.red());
            row[static_cast<std::size_t>(x * 3 + 1)] = static_cast<unsigned char>(c.green());
            row[static_cast<std::size_t>(x * 3 + 2)] = static_cast<unsigned char>(c.blue());
        }
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray result(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return result;
}

FakeOpener::FakeOpener(int status, bool present) : path_(qgetenv("PATH")) {
    if (present) {
        const std::string script = folder_ / "xdg-open";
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
        if (clock.elapsed() > 30000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace vernisel::test
