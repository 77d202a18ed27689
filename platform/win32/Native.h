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

// Passes what the system tells a platform form's Win32 form on to the platform form:
// its close box to the closing rules, its keys, clicks and focus to its handlers.
void ConnectFormEvents(Form& owner, win32::Form& form);

} // namespace vernisel
