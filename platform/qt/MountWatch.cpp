#include "platform/qt/MountWatch.h"

#include <QSocketNotifier>
#include <QTimer>
#include <fcntl.h>
#include <unistd.h>

namespace vernisel::qt {

MountWatch::MountWatch(int settleMs, QObject* parent) : QObject(parent) {
    // The kernel marks the mount table "exceptional" (POLLPRI) after every mount and
    // unmount; it cannot be watched as a file. Where it cannot be opened, nothing is
    // told.
    mounts_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (mounts_ < 0) {
        return;
    }
    auto* settle = new QTimer(this);
    settle->setSingleShot(true);
    settle->setInterval(settleMs);
    connect(settle, &QTimer::timeout, this, &MountWatch::Changed);
    auto* notifier = new QSocketNotifier(mounts_, QSocketNotifier::Exception, this);
    connect(notifier, &QSocketNotifier::activated, settle, qOverload<>(&QTimer::start));
}

MountWatch::~MountWatch() {
    if (mounts_ >= 0) {
        ::close(mounts_);
    }
}

} // namespace vernisel::qt
