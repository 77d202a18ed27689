#pragma once

// The Win32 side of the platform layer's objects (platform/*.h), for platform/win32
// and tests only.

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/win32/Application.h"
#include "platform/win32/Controls.h"
#include "platform/win32/Form.h"

#include <functional>
#include <memory>

namespace vernisel {

struct TApplication::Native {
    win32::Application application;
};

struct Form::Native {
    // Owned: a form is destroyed only with its platform object.
    std::unique_ptr<win32::Form> form;
};

struct Control::Native {
    // Owned by its form.
    win32::Control* control = nullptr;
};

struct PopupMenu::Native {
    win32::PopupMenu menu;
};

struct Timer::Native {
    UINT_PTR id = 0; // of the Win32 application's timers
    bool active = false;
    std::function<void()> onTimeout; // OnTimeout through RunHandler
};

// The key a virtual key is for the windows.
Key KeyOf(int virtualKey);

} // namespace vernisel
