#pragma once

// How the platform layer's controls (platform/*.h) reach the Win32 controls behind
// them, for the files that join the two, one per control.

#include "platform/win32/Native.h"

#include <memory>

namespace vernisel::win32 {

inline Form& FormOf(vernisel::Form& form) {
    return *form.GetNative().form;
}

template <class C> C* As(const vernisel::Control* control) {
    return static_cast<C*>(control->GetNative().control);
}

// A Win32 control, made on its form, as the system's side of a platform control.
template <class C> std::unique_ptr<vernisel::Control::Native> Made(C* control) {
    auto native = std::make_unique<vernisel::Control::Native>();
    native->control = control;
    return native;
}

} // namespace vernisel::win32
