#include "platform/qt/Shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTimer>

#if !defined(Q_OS_WIN)
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace vernisel {

void ShellOpenAddress(const QString& address) {
    // An absolute path is a local file (the help file); anything else is an address.
    if (QDir::isAbsolutePath(address)) {
        ShellOpenUrl(QUrl::fromLocalFile(address));
    } else {
        ShellOpenUrl(QUrl(address, QUrl::TolerantMode));
    }
}

void ShellOpenUrl(const QUrl& url) {
    // Nothing is shown when no program takes the address.
    static_cast<void>(QDesktopServices::openUrl(url));
}

#if defined(Q_OS_WIN)

void ShellOpenFile(const QString& path, const std::function<void()>& failed) {
    // The shell answers at once whether a program took the file.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        failed();
    }
}

#else

void ShellOpenFile(const QString& path, const std::function<void()>& failed) {
    // Not QDesktopServices: it starts xdg-open detached and tells only whether it
    // started, so xdg-open's own failure (status 3, no program for the file; 4, the
    // program failed) would go unseen. xdg-open may also wait for the browser it starts,
    // so it is not waited for here: a timer looks for its end and it is never killed,
    // not even when the program ends first.
    const QByteArray file = QFile::encodeName(path);
    char opener[] = "xdg-open";
    char* argv[] = {opener, const_cast<char*>(file.constData()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) {
        failed();
        return;
    }
    auto* poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(100);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, pid, failed] {
        int status = 0;
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == 0 || (ended < 0 && errno == EINTR)) {
            return; // still running
        }
        poll->stop();
        poll->deleteLater();
        if (ended == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            failed();
        }
    });
    poll->start();
}

#endif

} // namespace vernisel
