// The platform layer's Timer on a QTimer.
#include "platform/qt/Native.h"

namespace vernisel {

Timer::Timer() : native_(std::make_unique<Native>()) {
    // The handler is read at each timeout, so it can be set or replaced while the timer runs.
    QObject::connect(&native_->timer, &QTimer::timeout, [this] { RunHandler(OnTimeout); });
}

Timer::~Timer() = default;

void Timer::Start(unsigned milliseconds) {
    // Starting a running timer restarts it with the new interval.
    native_->timer.start(static_cast<int>(milliseconds));
}

void Timer::Stop() {
    native_->timer.stop();
}

bool Timer::Active() const {
    return native_->timer.isActive();
}

} // namespace vernisel
