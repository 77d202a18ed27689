#include "platform/win32/Application.h"

#include "platform/MessageTexts.h"

#include <algorithm>
#include <commctrl.h>
#include <cstdio>
#include <objbase.h>
#include <shellapi.h>

namespace vernisel::win32 {
namespace {

Application* instance = nullptr;

// Posted to the invoker window when work has been posted.
constexpr UINT kRunPosted = WM_APP + 1;

} // namespace

namespace {

HandlerRunner handlerRunner = nullptr;

} // namespace

void SetHandlerRunner(HandlerRunner runner) {
    handlerRunner = runner;
}

void RunHandler(const std::function<void()>& handler) noexcept {
    if (handlerRunner != nullptr) {
        handlerRunner(handler);
        return;
    }
    // An exception must never cross a window procedure: it ends the handler here and
    // goes to the error display, and the loop carries on.
    try {
        try {
            handler();
        } catch (const std::exception& error) {
            if (instance != nullptr) {
                instance->ShowException(error);
            } else {
                std::fprintf(stderr, "%s\n", error.what());
            }
        }
    } catch (...) {
        std::fprintf(stderr, "An event handler failed with an unknown error\n");
    }
}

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

void Application::RegisterForm(Form* form) {
    if (std::find(forms_.begin(), forms_.end(), form) == forms_.end()) {
        forms_.push_back(form);
    }
}

void Application::UnregisterForm(Form* form) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
}

LRESULT CALLBACK Application::InvokerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (instance != nullptr && hwnd == instance->invoker_) {
        if (message == kRunPosted) {
            instance->RunPosted();
            return 0;
        }
        if (message == WM_TIMER) {
            const auto found = instance->timers_.find(wParam);
            if (found != instance->timers_.end() && *found->second) {
                RunHandler(*found->second);
            }
            return 0;
        }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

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

bool Application::NextMessage(MSG& message) {
    for (;;) {
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
            return message.message != WM_QUIT;
        }
        std::vector<HANDLE> handles;
        for (const auto& [handle, onSignal] : watched_) {
            handles.push_back(handle);
        }
        const DWORD woken =
            MsgWaitForMultipleObjectsEx(static_cast<DWORD>(handles.size()), handles.data(),
                                        INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woken >= WAIT_OBJECT_0 && woken < WAIT_OBJECT_0 + handles.size()) {
            const HANDLE handle = handles[woken - WAIT_OBJECT_0];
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
    Wake();
}

void Application::Wake() {
    PostMessageW(invoker_, WM_NULL, 0, 0);
}

void Application::ProcessMessages() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        if (message.message == WM_QUIT) {
            terminated_ = true;
            break;
        }
        Dispatch(message);
    }
}

void Application::RunWhile(const std::function<bool()>& stillRunning, Form* allowed) {
    std::vector<Form*> disabled;
    for (Form* form : forms_) {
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

namespace {

HWND ActiveOwner() {
    HWND active = GetActiveWindow();
    Form* main = active == nullptr && instance != nullptr ? instance->MainForm() : nullptr;
    if (main != nullptr && main->Visible()) {
        active = main->Handle();
    }
    return active;
}

} // namespace

bool Application::ShowMessage(std::string_view text, MessageKind kind) {
    if (MessageBoxHook) {
        MessageBoxHook(title_, std::string(text));
        return true;
    }
    UINT type = MB_OK;
    switch (kind) {
    case MessageKind::Information:
        type = MB_OK | MB_ICONINFORMATION;
        break;
    case MessageKind::Warning:
        type = MB_OK | MB_ICONWARNING;
        break;
    case MessageKind::Error:
        type = MB_OK | MB_ICONERROR;
        break;
    case MessageKind::Question:
        type = MB_YESNO | MB_ICONQUESTION;
        break;
    }
    const int answer = MessageBoxW(ActiveOwner(), Wide(text).c_str(), Wide(title_).c_str(), type);
    return kind != MessageKind::Question || answer == IDYES;
}

std::size_t Application::Choose(std::string_view text, const std::vector<std::string>& answers,
                                std::size_t defaultAnswer, std::size_t cancelAnswer) {
    // The task dialog comes with common controls 6, which the program's manifest asks
    // for; it is looked up rather than linked so that a program without that manifest
    // still starts, and gets the message box's own buttons in the same places.
    using TaskDialogCall = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
    HMODULE controls = GetModuleHandleW(L"comctl32.dll");
    const auto taskDialog = controls != nullptr
                                ? reinterpret_cast<TaskDialogCall>(reinterpret_cast<void (*)()>(
                                      GetProcAddress(controls, "TaskDialogIndirect")))
                                : nullptr;
    // Button identifiers clear of IDOK, IDCANCEL and the other standard ones.
    constexpr int kFirstAnswer = 100;
    if (taskDialog != nullptr) {
        const std::wstring caption = Wide(title_);
        const std::wstring content = Wide(text);
        std::vector<std::wstring> labels;
        for (const std::string& answer : answers) {
            labels.push_back(Wide(answer));
        }
        std::vector<TASKDIALOG_BUTTON> buttons;
        // The cancel answer's button is the dialog's cancel button, which Esc presses.
        const auto idOf = [&](std::size_t i) {
            return i == cancelAnswer ? IDCANCEL : kFirstAnswer + static_cast<int>(i);
        };
        for (std::size_t i = 0; i < labels.size(); ++i) {
            buttons.push_back({idOf(i), labels[i].c_str()});
        }
        TASKDIALOGCONFIG config{};
        config.cbSize = sizeof(config);
        config.hwndParent = ActiveOwner();
        config.hInstance = GetModuleHandleW(nullptr);
        // Esc and the close box cancel; the text is shown as it is, line breaks kept.
        config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_USE_HICON_MAIN;
        config.pszWindowTitle = caption.c_str();
        config.hMainIcon = LoadIconW(nullptr, IDI_QUESTION);
        config.pszContent = content.c_str();
        config.cButtons = static_cast<UINT>(buttons.size());
        config.pButtons = buttons.data();
        config.nDefaultButton = idOf(defaultAnswer);
        int pressed = 0;
        if (SUCCEEDED(taskDialog(&config, &pressed, nullptr, nullptr))) {
            const int index =
                pressed == IDCANCEL ? static_cast<int>(cancelAnswer) : pressed - kFirstAnswer;
            return index >= 0 && static_cast<std::size_t>(index) < answers.size()
                       ? static_cast<std::size_t>(index)
                       : cancelAnswer;
        }
    }
    // Without the task dialog: the message box's yes, no and cancel stand for the
    // answers in order.
    static constexpr int kBoxAnswers[] = {IDYES, IDNO, IDCANCEL};
    static constexpr UINT kDefaults[] = {MB_DEFBUTTON1, MB_DEFBUTTON2, MB_DEFBUTTON3};
    const UINT type = (answers.size() > 2 ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION |
                      kDefaults[std::min<std::size_t>(defaultAnswer, 2)];
    const int answer = MessageBoxW(ActiveOwner(), Wide(text).c_str(), Wide(title_).c_str(), type);
    for (std::size_t i = 0; i < std::min<std::size_t>(answers.size(), 3); ++i) {
        if (answer == kBoxAnswers[i]) {
            return i;
        }
    }
    return cancelAnswer;
}

void Application::ShowError(std::string_view message) {
    ShowMessage(ErrorDisplayText(message), MessageKind::Error);
}

void Application::ShowException(const std::exception& error) {
    ShowError(error.what());
}

std::string ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L"\\/");
    return Utf8(slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash));
}

namespace {

HWND ShellOwner() {
    Application* application = Application::Instance();
    return application != nullptr && application->MainForm() != nullptr
               ? application->MainForm()->Handle()
               : nullptr;
}

} // namespace

void ShellOpen(std::string_view address) {
    ShellExecuteW(ShellOwner(), L"open", Wide(address).c_str(), nullptr, nullptr, 0);
}

bool ShellOpenDocument(std::string_view path) {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(ShellOwner(), L"open", Wide(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // Above 32 is success, as the shell has it.
    return result > 32;
}

} // namespace vernisel::win32
