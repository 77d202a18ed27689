#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace vernisel {

// Asks the desktop to open a "mailto:" or web address (or a local file) with the
// program the user has chosen for it; the result is not looked at. No shell runs in
// between, so the address is never read as a command. Tests can catch the request
// for a scheme with QDesktopServices::setUrlHandler.
void ShellOpenAddress(const QString& address);
void ShellOpenUrl(const QUrl& url);

// Asks the desktop to open a local file (the help page) and calls failed, on this
// thread, when no program takes it: there is no opener, the opener finds no program
// for the file, or the program it starts fails at once (a browser that will not run as
// root). The answer can come seconds later; nothing is called when the file opens.
// On Linux the opener is xdg-open, looked for on PATH.
void ShellOpenFile(const QString& path, const std::function<void()>& failed);

} // namespace vernisel
