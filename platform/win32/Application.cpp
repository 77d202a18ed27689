/*
 * Drives the program's Win32 message loops, and with them its timers, watched handles and work
 * posted for the loop's thread. A message-only window receives timers and wake-ups, and its
 * procedure finds the application through a pointer that the constructor sets and the destructor
 * puts back. Run and RunWhile take messages from NextMessage, which waits for messages and handles
 * at once, and pass them to Dispatch; ProcessMessages handles just what is already queued. Only
 * the queue of posted work is guarded by a mutex.
 */
#include "platform/win32/Application.h"

#include <algorithm>
#include <commctrl.h>
#include <objbase.h>

namespace vernisel::win32 {
namespace {

Application* instance = nullptr;

// Posted to the invoker window when work has been posted.
constexpr UINT kRunPosted = WM_APP + 1;

} // namespace

Application::Application() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS;
    InitCommonControlsEx(&controls);
    // The picture is decoded through COM (WIC); the shell wants COM too.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = InvokerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VernisellInvoker";
    RegisterClassExW(&wc);
    invoker_ = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               wc.hInstance, nullptr);
    previous_ = instance;
    instance = this;
}

Application::~Application() {
    // The forms go first, the last made first, while the message window is there.
    while (!owned_.empty()) {
        owned_.pop_back();
    }
    DestroyWindow(invoker_);
    instance = previous_;
    CoUninitialize();
}

Application* Application::Instance() {
    return instance;
}

LRESULT CALLBACK Application::InvokerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (instance != nullptr && hwnd == instance->invoker_) {
        if (message == kRunPosted) {
            instance->RunPosted();
            return 0;
        }
        if (message == WM_TIMER) {
            // A WM_TIMER already queued survives KillTimer, so the timer may be gone by now; the
            // lookup then finds nothing.
            const auto found = instance->timers_.find(wParam);
            if (found != instance->timers_.end() && *found->second) {
                RunHandler(*found->second);
            }
            return 0;
        }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The form sees a key first and can consume it, then dialog navigation gets its turn, and only
// what is left is translated and dispatched. A message without a window has no form and goes
// straight to the last step.
void Application::Dispatch(MSG& message) {
    HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    auto* form = dynamic_cast<Form*>(Window::FromHandle(root));
    if (form != nullptr && (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN)) {
        if (form->PreviewKey(message.wParam)) {
            return;
        }
    }
    // Tab and the arrow keys between the controls, as in a dialog.
    if (form != nullptr && IsDialogMessageW(root, &message) != FALSE) {
        return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

// Returns false on WM_QUIT. Queued messages come before signalled handles, which are looked at
// when the queue is empty.
bool Application::NextMessage(MSG& message) {
    for (;;) {
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
            return message.message != WM_QUIT;
        }
        // Collected anew for each wait, because a handler may have called Watch or Unwatch.
        std::vector<HANDLE> handles;
        for (const auto& [handle, onSignal] : watched_) {
            handles.push_back(handle);
        }
        const DWORD woken =
            MsgWaitForMultipleObjectsEx(static_cast<DWORD>(handles.size()), handles.data(),
                                        INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        // With two handles, results 0 and 1 name a handle and 2 means a message, which the next
        // round picks up.
        if (woken >= WAIT_OBJECT_0 && woken < WAIT_OBJECT_0 + handles.size()) {
            const HANDLE handle = handles[woken - WAIT_OBJECT_0];
            // Arms the notification again before the handler runs, so a change made meanwhile
            // signals anew. Without it the handle would stay signalled and the loop would spin.
            FindNextChangeNotification(handle);
            const auto found = watched_.find(handle);
            if (found != watched_.end() && *found->second) {
                RunHandler(*found->second);
            }
        } else if (woken == WAIT_FAILED) {
            // A handle closed under the wait: this message without them.
            return GetMessageW(&message, nullptr, 0, 0) > 0;
        }
    }
}

// Keeps the pointer, not a copy: the function must live until Unwatch.
void Application::Watch(HANDLE handle, std::function<void()>* onSignal) {
    watched_[handle] = onSignal;
}

void Application::Unwatch(HANDLE handle) {
    watched_.erase(handle);
}

int Application::Run() {
    MSG message{};
    while (!terminated_) {
        if (!NextMessage(message)) {
            break;
        }
        Dispatch(message);
    }
    return 0;
}

void Application::Terminate() {
    terminated_ = true;
    // The flag is tested between messages only, so a waiting loop needs a message to notice it.
    Wake();
}

void Application::Wake() {
    PostMessageW(invoker_, WM_NULL, 0, 0);
}

void Application::ProcessMessages() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        if (message.message == WM_QUIT) {
            // The quit message is now off the queue; the flag passes it on to Run.
            terminated_ = true;
            break;
        }
        Dispatch(message);
    }
}

// Only forms that were enabled are disabled and later enabled again, so nested calls leave each
// other's forms alone. The condition is tested between messages, so whatever makes it false must
// also bring a message, as Wake does.
void Application::RunWhile(const std::function<bool()>& stillRunning, Form* allowed) {
    std::vector<Form*> disabled;
    for (Form* form : Forms()) {
        if (form != allowed && form->Enabled()) {
            form->SetEnabled(false);
            disabled.push_back(form);
        }
    }
    MSG message{};
    while (stillRunning()) {
        if (!NextMessage(message)) {
            terminated_ = true;
            break;
        }
        Dispatch(message);
    }
    for (Form* form : disabled) {
        form->SetEnabled(true);
    }
}

void Application::Post(std::function<void()> work) {
    {
        const std::lock_guard lock(postedMutex_);
        posted_.push_back(std::move(work));
    }
    PostMessageW(invoker_, kRunPosted, 0, 0);
}

void Application::RunPosted() {
    for (;;) {
        std::function<void()> work;
        {
            const std::lock_guard lock(postedMutex_);
            if (posted_.empty()) {
                return;
            }
            work = std::move(posted_.front());
            posted_.pop_front();
        }
        // Runs outside the lock, so the work may itself call Post. One message can empty the whole
        // queue; those that follow then find nothing to do.
        RunHandler(work);
    }
}

void Application::StartTimer(UINT_PTR id, unsigned milliseconds, std::function<void()>* onTimeout) {
    timers_[id] = onTimeout;
    SetTimer(invoker_, id, milliseconds, nullptr);
}

void Application::StopTimer(UINT_PTR id) {
    KillTimer(invoker_, id);
    timers_.erase(id);
}

HWND Application::ActiveOwner() const {
    HWND active = GetActiveWindow();
    // With no active window the main form stands in, but only if visible; otherwise the box has no
    // owner.
    Form* main = active == nullptr ? MainForm() : nullptr;
    if (main != nullptr && main->Visible()) {
        active = main->Handle();
    }
    return active;
}

bool Application::ShowMessage(std::string_view text, MessageKind kind) {
    return ShowMessageBox(ActiveOwner(), title_, text, kind);
}

} // namespace vernisel::win32
