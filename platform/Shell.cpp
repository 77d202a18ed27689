#include "platform/Shell.h"

#include <QDesktopServices>
#include <QDir>

namespace vernisel {

void ShellOpen(const QString& address) {
    // An absolute path is a local file (the help file); anything else is an address.
    if (QDir::isAbsolutePath(address)) {
        ShellOpen(QUrl::fromLocalFile(address));
    } else {
        ShellOpen(QUrl(address, QUrl::TolerantMode));
    }
}

void ShellOpen(const QUrl& url) {
    // Nothing is shown when no program takes the address.
    static_cast<void>(QDesktopServices::openUrl(url));
}

} // namespace vernisel
