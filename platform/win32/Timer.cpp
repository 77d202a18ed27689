// The platform layer's Timer on the Win32 application's timers.
#include "platform/win32/Native.h"

#include <atomic>

namespace vernisel {

Timer::Timer() : native_(std::make_unique<Native>()) {
    static std::atomic<UINT_PTR> nextId{1};
    native_->id = nextId++;
    native_->onTimeout = [this] { RunHandler(OnTimeout); };
}

Timer::~Timer() {
    Stop();
}

// The Win32 application's message window gets the timer's messages.
void Timer::Start(unsigned milliseconds) {
    if (win32::Application* application = win32::Application::Instance()) {
        application->StartTimer(native_->id, milliseconds, &native_->onTimeout);
        native_->active = true;
    }
}

void Timer::Stop() {
    if (native_->active && win32::Application::Instance() != nullptr) {
        win32::Application::Instance()->StopTimer(native_->id);
    }
    native_->active = false;
}

bool Timer::Active() const {
    return native_->active;
}

} // namespace vernisel
