#pragma once

#include <QString>
#include <QUrl>

namespace vernisel {

// Asks the desktop to open a "mailto:" or web address (or a local file) with the
// program the user has chosen for it; the result is not looked at. No shell runs in
// between, so the address is never read as a command. Tests can catch the request
// for a scheme with QDesktopServices::setUrlHandler.
void ShellOpen(const QString& address);
void ShellOpen(const QUrl& url);

} // namespace vernisel
