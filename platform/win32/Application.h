#pragma once

#include "platform/win32/Form.h"
#include "platform/win32/FormRegistry.h"
#include "platform/win32/MessageBoxes.h"

#include <deque>
#include <map>
#include <mutex>

namespace vernisel::win32 {

// The application object: title, the main form (the first form made), the
// message loop, work posted from other threads, timers and change notifications. One
// instance at a time, reachable as Application::Instance().
class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* Instance();

    void SetTitle(std::string title) { title_ = std::move(title); }
    const std::string& Title() const { return title_; }

    // Makes a form of type F, owned by the application until it ends.
    template <class F, class... Args> F* CreateForm(Args&&... args) {
        auto form = std::make_unique<F>(std::forward<Args>(args)...);
        F* raw = form.get();
        owned_.push_back(std::move(form));
        return raw;
    }
    // The first form made is the main form; closing it ends the program.
    Form* MainForm() const { return Forms().empty() ? nullptr : Forms().front(); }
    // Every form made and not yet destroyed, in the order made.
    const std::vector<Form*>& Forms() const { return forms_.Forms(); }

    // Runs the message loop until Terminate(); returns the exit code.
    int Run();
    // Ends the message loop once the running handler returns; no window is closed.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Handles the messages waiting now, and returns.
    void ProcessMessages();

    // Long work: runs the message loop while stillRunning() says so, with every form
    // but `allowed` disabled: the windows repaint and answer the desktop, but take no
    // input. Whoever ends the work calls Wake() (from any thread) so that the loop
    // looks again.
    void RunWhile(const std::function<bool()>& stillRunning, Form* allowed);
    // Makes the message loop look at its state again; safe from any thread.
    void Wake();

    // Runs work on the windows' thread, in order, from the message loop; safe from
    // any thread. Work posted after the loop has ended does not run.
    void Post(std::function<void()> work);

    // A message box captioned with the title, owned by the active form (ShowMessageBox).
    using MessageKind = BoxKind;
    bool ShowMessage(std::string_view text, MessageKind kind);
    // The window that owns a box: the active one, else the main form when it shows.
    HWND ActiveOwner() const;

    // Used by the platform layer's Timer and folder lists; not for handlers.
    HWND Invoker() const { return invoker_; }
    void StartTimer(UINT_PTR id, unsigned milliseconds, std::function<void()>* onTimeout);
    void StopTimer(UINT_PTR id);
    // A change notification (FindFirstChangeNotification's handle) waited on with the
    // messages: when it is signalled, onSignal runs from the message loop and the
    // handle is armed again. The caller closes the handle after Unwatch.
    void Watch(HANDLE handle, std::function<void()>* onSignal);
    void Unwatch(HANDLE handle);

private:
    static LRESULT CALLBACK InvokerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Dispatch(MSG& message);
    // The next message, running the signalled change notifications while it waits;
    // false on WM_QUIT.
    bool NextMessage(MSG& message);
    void RunPosted();

    std::string title_;
    // Before owned_: the forms it owns are destroyed before the registry they leave.
    FormRegistry forms_;
    std::vector<std::unique_ptr<Form>> owned_;
    HWND invoker_ = nullptr;
    bool terminated_ = false;
    std::mutex postedMutex_;
    std::deque<std::function<void()>> posted_;
    std::map<UINT_PTR, std::function<void()>*> timers_;
    std::map<HANDLE, std::function<void()>*> watched_;
    Application* previous_ = nullptr;
};

} // namespace vernisel::win32
