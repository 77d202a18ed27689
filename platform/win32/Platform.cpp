// The platform layer's interface (platform/*.h) on the Win32 control layer.
#include "platform/BusyCursor.h"
#include "platform/ProgressWindow.h"
#include "platform/Shell.h"
#include "platform/win32/Native.h"
#include "platform/win32/ProgressWindow.h"

#include <algorithm>
#include <atomic>

namespace vernisel {

namespace {

// The platform form's handlers on the Win32 form's.
void Connect(Form& owner, win32::Form& form) {
    // The handlers are looked up when the event comes, so the owner may set or change them after
    // this call. An owner without OnCloseQuery answers true.
    form.OnCloseQuery = [&owner] { return owner.OnCloseQuery ? owner.OnCloseQuery() : true; };
    form.OnClose = [&owner] {
        if (owner.OnClose) {
            owner.OnClose();
        }
    };
    form.OnKeyDown = [&owner](int virtualKey) {
        if (owner.OnKeyDown) {
            owner.OnKeyDown(KeyOf(virtualKey));
        }
    };
    form.OnMouseDown = [&owner] {
        if (owner.OnMouseDown) {
            owner.OnMouseDown();
        }
    };
    form.OnHelp = [] {
        // F1 does nothing while no application exists.
        if (Application != nullptr) {
            Application->ShowHelp();
        }
    };
    form.OnTab = [&owner](bool forward) { return owner.FocusNext(forward); };
    form.OnActivatedWithoutFocus = [&owner] { owner.FocusFirstControl(); };
}

} // namespace

// Keys without a case of their own all become Key::Other, so a handler cannot tell them apart.
Key KeyOf(int virtualKey) {
    switch (virtualKey) {
    case VK_ESCAPE:
        return Key::Escape;
    case VK_RETURN:
        return Key::Enter;
    case VK_F1:
        return Key::F1;
    case VK_UP:
        return Key::Up;
    case VK_DOWN:
        return Key::Down;
    default:
        return Key::Other;
    }
}

// The application

TApplication::TApplication(int& /*argc*/, char** /*argv*/) : native_(std::make_unique<Native>()) {
    // The Win32 layer's handlers run through the one RunHandler, to the error display.
    win32::SetHandlerRunner(&RunHandler);
    // The application before this one is remembered, since Application can name only one at a
    // time.
    previous_ = Application;
    Application = this;
}

TApplication::~TApplication() {
    // Forms go before the Win32 application they live in.
    Leave();
}

void TApplication::PassSettingsOn() {
    // The Win32 layer captions its message boxes.
    native_->application.SetTitle(title_);
}

void TApplication::SetVersion(std::string_view /*version*/) {
    // The version resource of the program carries it.
}

void TApplication::SetIcon(std::string_view /*resource*/) {
    // The icon resource of the program carries it.
}

int TApplication::Run() {
    // A Terminate that came before Run counts: the message loop is not entered and the exit code
    // is 0.
    if (terminated_) {
        return 0;
    }
    const int code = native_->application.Run();
    // Set here as well because the loop may have ended without Terminate; while it stays set,
    // another Run returns 0 at once.
    terminated_ = true;
    return code;
}

void TApplication::Terminate() {
    terminated_ = true;
    native_->application.Terminate();
}

void TApplication::ProcessMessages() {
    native_->application.ProcessMessages();
}

void TApplication::RunWhile(const std::function<bool()>& stillRunning, const Form* allowed) {
    // The Win32 layer knows only its own forms, so the allowed form is translated; null stays
    // null.
    native_->application.RunWhile(stillRunning,
                                  allowed != nullptr ? allowed->GetNative().form.get() : nullptr);
}

void TApplication::Wake() {
    native_->application.Wake();
}

void TApplication::Post(std::function<void()> work) {
    // The work is moved into the posted function and run through RunHandler, so its errors go the
    // same way as those of the event handlers.
    native_->application.Post([work = std::move(work)] { RunHandler(work); });
}

bool TApplication::IsFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    // False for a folder, and also for a path that is missing or whose attributes cannot be read.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void TApplication::OpenDocument(const std::string& path, std::function<void()> failed) {
    // The shell fails at once when no program is registered for the page's type (a
    // system without a browser, or a Wine prefix without one for .html).
    if (!win32::ShellOpenDocument(path)) {
        // Called before OpenDocument returns, not later from the message loop. The function must
        // not be empty, as calling an empty std::function throws.
        failed();
    }
}

// A hook that is set takes the place of the box. QuestionHook serves questions and gives their
// answer; MessageBoxHook serves the other kinds, for which the result is true. With only
// MessageBoxHook set, a question still opens a real box.
bool TApplication::ShowMessage(std::string_view text, MessageKind kind) {
    if (kind == MessageKind::Question && QuestionHook) {
        return QuestionHook(title_, std::string(text));
    }
    if (kind != MessageKind::Question && MessageBoxHook) {
        MessageBoxHook(title_, std::string(text));
        return true;
    }
    win32::Application::MessageKind shown = win32::Application::MessageKind::Information;
    switch (kind) {
    case MessageKind::Information:
        break;
    case MessageKind::Warning:
        shown = win32::Application::MessageKind::Warning;
        break;
    case MessageKind::Error:
        shown = win32::Application::MessageKind::Error;
        break;
    case MessageKind::Question:
        shown = win32::Application::MessageKind::Question;
        break;
    }
    return native_->application.ShowMessage(text, shown);
}

std::size_t TApplication::ShowChoice(std::string_view text, const std::vector<std::string>& answers,
                                     std::size_t defaultAnswer, std::size_t cancelAnswer) {
    // Unlike ShowMessage, this consults no hook. The result is an index into answers.
    return native_->application.Choose(text, answers, defaultAnswer, cancelAnswer);
}

Timer::Timer() : native_(std::make_unique<Native>()) {
    // One counter serves all timers. It starts at 1, so the 0 of a fresh Native is not the first
    // id given out, and being atomic it gives different ids to timers made on different threads.
    static std::atomic<UINT_PTR> nextId{1};
    native_->id = nextId++;
    native_->onTimeout = [this] { RunHandler(OnTimeout); };
}

Timer::~Timer() {
    Stop();
}

// The Win32 application's message window gets the timer's messages.
void Timer::Start(unsigned milliseconds) {
    // Without a Win32 application nothing is started and Active keeps its value.
    if (win32::Application* application = win32::Application::Instance()) {
        // The application gets the address of onTimeout, not the function itself. It lies in
        // native_, so the timer has to be stopped before native_ goes, which the destructor does.
        application->StartTimer(native_->id, milliseconds, &native_->onTimeout);
        native_->active = true;
    }
}

void Timer::Stop() {
    // May be called repeatedly, or after the application has gone: then only the flag is cleared.
    if (native_->active && win32::Application::Instance() != nullptr) {
        win32::Application::Instance()->StopTimer(native_->id);
    }
    native_->active = false;
}

bool Timer::Active() const {
    return native_->active;
}

BusyCursor::BusyCursor() {
    // The cursor lasts until another is set, as windows do on WM_SETCURSOR when messages are
    // handled again.
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

BusyCursor::~BusyCursor() {
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

// Forms

Form::Form(Border border) : native_(std::make_unique<Native>()) {
    native_->form =
        std::make_unique<win32::Form>(border == Border::ToolWindow ? win32::Form::Border::ToolWindow
                                                                   : win32::Form::Border::Dialog);
    Connect(*this, *native_->form);
}

// The subclass's Win32 form keeps the handlers it has set itself.
Form::Form(std::unique_ptr<Native> native) : native_(std::move(native)) {}

Form::~Form() {
    // The platform controls go first; the Win32 form destroys its own.
    controls_.clear();
}

void Form::SetCaption(std::string_view caption) {
    native_->form->SetCaption(caption);
}

std::string Form::Caption() const {
    return native_->form->Text();
}

void Form::SetClientSize(int width, int height) {
    native_->form->SetClientSize(width, height);
}

void Form::SetColor(ColorValue color) {
    native_->form->SetColor(color);
}

void Form::SetPopupMenu(PopupMenu* menu) {
    popupMenu_ = menu;
    // The Win32 form points into the menu's Native, so the menu must stay alive for as long as it
    // is set here.
    native_->form->SetPopupMenu(menu != nullptr ? &menu->GetNative().menu : nullptr);
}

void Form::SetHelpContext(int context) {
    native_->form->SetHelpContext(context);
}

int Form::HelpContext() const {
    return native_->form->HelpContext();
}

void Form::Show() {
    native_->form->Show();
    // Runs on each Show, not just the first.
    FocusFirstControl();
}

void Form::FocusItself() {
    native_->form->FocusControl(nullptr);
}

void Form::Hide() {
    native_->form->Hide();
}

bool Form::Visible() const {
    return native_->form->Visible();
}

void Form::Close() {
    native_->form->Close();
}

PopupMenu::PopupMenu() : native_(std::make_unique<Native>()) {}

PopupMenu::~PopupMenu() = default;

PopupMenu::Item* PopupMenu::AddItem(std::string caption) {
    // The caption is copied here because the Win32 item below takes the original by move; the
    // order matters. Each item has its own allocation, so the pointer returned, and caught by the
    // click handler, stays valid when items_ grows. The menu owns the item.
    items_.push_back(std::make_unique<Item>(caption));
    Item* item = items_.back().get();
    native_->menu.AddItem(std::move(caption))->OnClick = [item] {
        if (item->OnClick) {
            item->OnClick();
        }
    };
    return item;
}

// The progress window

namespace {

std::unique_ptr<Form::Native> MakeProgressWindow() {
    auto native = std::make_unique<Form::Native>();
    native->form = std::make_unique<win32::ProgressWindow>();
    return native;
}

// The cast holds because the constructor below gives every ProgressWindow a form from
// MakeProgressWindow. Another kind of form in its Native would make it undefined behaviour.
win32::ProgressWindow& Parts(const ProgressWindow& window) {
    return static_cast<win32::ProgressWindow&>(*window.GetNative().form);
}

} // namespace

// This base constructor does not call Connect, so OnKeyDown, OnCloseQuery and the other platform
// handlers are not wired to this window; a stop arrives through OnStop alone.
ProgressWindow::ProgressWindow() : Form(MakeProgressWindow()) {
    // The Win32 form takes its button, Esc and close box itself.
    Parts(*this).OnStop = [this] {
        if (OnStopRequested) {
            OnStopRequested();
        }
    };
}

void ProgressWindow::SetOperation(std::string_view text) {
    Parts(*this).Operation().SetText(text);
}

void ProgressWindow::SetFraction(int thousandths) {
    Parts(*this).Bar().SetFraction(thousandths);
}

void ProgressWindow::SetCount(std::string_view text) {
    Parts(*this).Count().SetText(text);
}

void ProgressWindow::SetItem(std::string_view name) {
    Parts(*this).Item().SetText(name);
}

void ProgressWindow::SetAmount(std::string_view text) {
    Parts(*this).Amount().SetText(text);
}

void ProgressWindow::SetTimeLeft(std::string_view text) {
    Parts(*this).TimeLeft().SetText(text);
}

void ProgressWindow::ShowItemLines(bool show) {
    // Only these two lines are switched; the operation, bar, count and time left stay as they are.
    Parts(*this).Item().SetVisible(show);
    Parts(*this).Amount().SetVisible(show);
}

void ProgressWindow::SetCancelText(std::string_view text) {
    Parts(*this).Cancel().SetText(text);
}

void ProgressWindow::SetCancelEnabled(bool enabled) {
    Parts(*this).Cancel().SetEnabled(enabled);
}

void ProgressWindow::Finish() {
    // The window is hidden, not destroyed, so its parts keep their texts and the setters still
    // work.
    Parts(*this).Hide();
}

// The shell

void ShellOpen(std::string_view address) {
    win32::ShellOpen(address);
}

std::string ProgramFolder() {
    return win32::ProgramFolder();
}

std::string LoadResource(std::string_view name) {
    // The program's own resources are RCDATA, named by the file's name in capitals.
    std::wstring id = Wide(name);
    // "help.html" is looked up as "HELP_HTML": dots become underscores and letters capitals.
    std::transform(id.begin(), id.end(), id.begin(),
                   [](wchar_t c) { return c == L'.' ? L'_' : static_cast<wchar_t>(towupper(c)); });
    HRSRC found = FindResourceW(nullptr, id.c_str(), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (found == nullptr) {
        return {};
    }
    // The leading colons pick the system's function over this one of the same name.
    HGLOBAL loaded = ::LoadResource(nullptr, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) {
        return {};
    }
    // The data belongs to the loaded module and needs no freeing. It is copied by its size, so
    // zero bytes within it are kept. An empty result can mean a missing resource or an empty one.
    return std::string(static_cast<const char*>(data), SizeofResource(nullptr, found));
}

} // namespace vernisel
