#pragma once

#include <QObject>

namespace vernisel::qt {

// Tells when a file system is mounted or unmounted, once a burst of such changes has
// been quiet for settleMs.
class MountWatch : public QObject {
    Q_OBJECT
public:
    MountWatch(int settleMs, QObject* parent);
    ~MountWatch() override;
    MountWatch(const MountWatch&) = delete;
    MountWatch& operator=(const MountWatch&) = delete;

signals:
    void Changed();

private:
    int mounts_ = -1; // the system's mount table, which signals each change
};

} // namespace vernisel::qt
