// The platform layer's shell functions on Qt's desktop services and resources.
#include "platform/Shell.h"
#include "platform/qt/Native.h"
#include "platform/qt/Shell.h"

#include <QCoreApplication>
#include <QFile>

namespace vernisel {

using qt::ToQString;

void ShellOpen(std::string_view address) {
    ShellOpenAddress(ToQString(address));
}

std::string ProgramFolder() {
    return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
}

std::string LoadResource(std::string_view name) {
    QFile file(QStringLiteral(":/vernisel/") + ToQString(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

} // namespace vernisel
