// The platform layer's interface (platform/*.h) on the Win32 control layer.
#include "platform/BusyCursor.h"
#include "platform/FileControls.h"
#include "platform/ProgressWindow.h"
#include "platform/Shell.h"
#include "platform/win32/FileControls.h"
#include "platform/win32/Native.h"
#include "platform/win32/ProgressWindow.h"

#include <algorithm>
#include <cstdio>

namespace vernisel {

TApplication* Application = nullptr;

namespace {

win32::Bounds B(const Bounds& bounds) {
    return {bounds.left, bounds.top, bounds.width, bounds.height};
}

win32::Form& FormOf(Form& form) {
    return *form.GetNative().form;
}

template <class C> C* As(const Control* control) {
    return static_cast<C*>(control->GetNative().control);
}

template <class C> std::unique_ptr<Control::Native> Made(C* control) {
    auto native = std::make_unique<Control::Native>();
    native->control = control;
    return native;
}

// The platform form's handlers on the Win32 form's.
void Connect(Form& owner, win32::Form& form) {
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
}

} // namespace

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
    previous_ = Application;
    Application = this;
}

TApplication::~TApplication() {
    while (!forms_.empty()) {
        forms_.pop_back();
    }
    Application = previous_;
}

void TApplication::Adopt(std::unique_ptr<Form> form) {
    forms_.push_back(std::move(form));
}

void TApplication::Initialize() {
    terminated_ = false;
}

void TApplication::SetHelpFile(std::string path) {
    helpFile_ = path;
    native_->application.SetHelpFile(std::move(path));
}

void TApplication::SetTitle(std::string title) {
    title_ = title;
    native_->application.SetTitle(std::move(title));
}

void TApplication::SetVersion(std::string_view /*version*/) {
    // The version resource of the program carries it.
}

void TApplication::SetIcon(std::string_view /*resource*/) {
    // The icon resource of the program carries it.
}

int TApplication::Run() {
    if (terminated_) {
        return 0;
    }
    const int code = native_->application.Run();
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
    native_->application.RunWhile(stillRunning,
                                  allowed != nullptr ? allowed->GetNative().form.get() : nullptr);
}

void TApplication::Wake() {
    native_->application.Wake();
}

void TApplication::Post(std::function<void()> work) {
    native_->application.Post([work = std::move(work)] { RunHandler(work); });
}

void TApplication::SetHelpSearchFolders(std::vector<std::string> folders) {
    // The Win32 layer looks beside the program by itself.
    helpSearchFolders_ = std::move(folders);
}

std::vector<std::string> TApplication::HelpFileCandidates() const {
    return native_->application.HelpFileCandidates();
}

void TApplication::ShowHelp() {
    native_->application.ShowHelp();
}

std::string TApplication::HelpNotFoundText(const std::vector<std::string>& lookedAt) {
    return win32::Application::HelpNotFoundText(lookedAt);
}

std::string TApplication::HelpNotOpenedText(const std::string& page) {
    return win32::Application::HelpNotOpenedText(page);
}

std::string TApplication::ErrorDisplayText(std::string_view message) {
    return win32::ErrorDisplayText(message);
}

void TApplication::ShowException(const std::exception& error) {
    ShowError(error.what());
}

void TApplication::ShowError(std::string_view message) {
    ShowMessage(ErrorDisplayText(message), MessageKind::Error);
}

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

bool TApplication::Ask(std::string_view text, std::string_view /*yes*/, std::string_view /*no*/) {
    // The system's message box has its own words for yes and no.
    return ShowMessage(text, MessageKind::Question);
}

void RunHandler(const std::function<void()>& handler) noexcept {
    try {
        try {
            if (handler) {
                handler();
            }
        } catch (const std::exception& error) {
            if (Application != nullptr) {
                Application->ShowException(error);
            }
        }
    } catch (...) {
        // Nothing sensible is left to show, and the program must keep running.
    }
}

Timer::Timer() : native_(std::make_unique<Native>()) {
    native_->timer.OnTimeout = [this] { RunHandler(OnTimeout); };
}

Timer::~Timer() = default;

void Timer::Start(unsigned milliseconds) {
    native_->timer.Start(milliseconds);
}

void Timer::Stop() {
    native_->timer.Stop();
}

bool Timer::Active() const {
    return native_->timer.Active();
}

BusyCursor::BusyCursor() {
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

// Controls

Control::Control(Form& parent, std::unique_ptr<Native> native)
    : parent_(parent), native_(std::move(native)) {}

Control::~Control() = default;

void Control::SetEnabled(bool enabled) {
    native_->control->SetEnabled(enabled);
}

bool Control::Enabled() const {
    return native_->control->Enabled();
}

void Control::SetVisible(bool visible) {
    native_->control->SetVisible(visible);
}

bool Control::Visible() const {
    return native_->control->Visible();
}

void Control::SetText(std::string_view text) {
    native_->control->SetText(text);
}

std::string Control::Text() const {
    return native_->control->Text();
}

void Control::SetFocus() {
    native_->control->SetFocus();
}

void Control::FitText(int margin) {
    native_->control->FitText(margin);
}

Button::Button(Form& parent, const Bounds& bounds, std::string_view caption)
    : Control(parent, Made(FormOf(parent).Add<win32::Button>(B(bounds), caption))) {
    As<win32::Button>(this)->OnClick = [this] {
        if (OnClick) {
            OnClick();
        }
    };
}

Memo::Memo(Form& parent, const Bounds& bounds, const std::vector<std::string>& lines)
    : Control(parent, Made(FormOf(parent).Add<win32::Memo>(B(bounds), lines))) {}

Label::Label(Form& parent, const Bounds& bounds, std::string_view caption)
    : Control(parent, Made(FormOf(parent).Add<win32::Label>(B(bounds), caption))) {
    As<win32::Label>(this)->OnClick = [this] {
        if (OnClick) {
            OnClick();
        }
    };
}

void Label::SetFont(int pixelHeight, bool bold) {
    // LOGFONT's heights of the character without its leading are negative.
    As<win32::Label>(this)->SetFont(-pixelHeight, bold);
}

void Label::SetTextColor(ColorValue color) {
    As<win32::Label>(this)->SetTextColor(color);
}

void Label::SetHandCursor(bool hand) {
    As<win32::Label>(this)->SetHandCursor(hand);
}

Bevel::Bevel(Form& parent, const Bounds& bounds, Shape shape)
    : Control(parent, Made(FormOf(parent).Add<win32::Bevel>(
                          B(bounds), shape == Shape::LoweredBox ? win32::Bevel::Shape::LoweredBox
                                                                : win32::Bevel::Shape::Frame))) {}

RadioButton::RadioButton(Form& parent, const Bounds& bounds, std::string_view caption,
                         bool startsGroup)
    : Control(parent,
              Made(FormOf(parent).Add<win32::RadioButton>(B(bounds), caption, startsGroup))) {
    As<win32::RadioButton>(this)->OnClick = [this] {
        if (OnClick) {
            OnClick();
        }
    };
}

bool RadioButton::Checked() const {
    return As<win32::RadioButton>(this)->Checked();
}

void RadioButton::SetChecked(bool checked) {
    As<win32::RadioButton>(this)->SetChecked(checked);
}

Picture::Picture(Form& parent, const Bounds& bounds)
    : Control(parent, Made(FormOf(parent).Add<win32::Picture>(B(bounds)))) {}

bool Picture::LoadJpeg(const std::string& data) {
    return As<win32::Picture>(this)->LoadJpeg(data);
}

bool Picture::HasPicture() const {
    return As<win32::Picture>(this)->HasPicture();
}

SpinEdit::SpinEdit(Form& parent, const Bounds& bounds, CountReader read)
    : Control(parent, Made(FormOf(parent).Add<win32::SpinEdit>(B(bounds), std::move(read)))) {
    auto* edit = As<win32::SpinEdit>(this);
    edit->OnChange = [this] {
        if (OnChange) {
            OnChange();
        }
    };
    edit->OnKeyRejected = [this] {
        if (OnKeyRejected) {
            OnKeyRejected();
        }
    };
}

void SpinEdit::StepBy(int delta) {
    As<win32::SpinEdit>(this)->StepBy(delta);
}

PopupMenu::PopupMenu() : native_(std::make_unique<Native>()) {}

PopupMenu::~PopupMenu() = default;

PopupMenu::Item* PopupMenu::AddItem(std::string caption) {
    items_.push_back(std::make_unique<Item>(caption));
    Item* item = items_.back().get();
    native_->menu.AddItem(std::move(caption))->OnClick = [item] {
        if (item->OnClick) {
            item->OnClick();
        }
    };
    return item;
}

// File controls

DriveComboBox::DriveComboBox(Form& parent, const Bounds& bounds)
    : Control(parent, Made(FormOf(parent).Add<win32::DriveComboBox>(B(bounds)))) {}

void DriveComboBox::SetFolderList(FolderList* list) {
    auto* folders = As<win32::FolderList>(list);
    As<win32::DriveComboBox>(this)->SetFolderList(folders);
    folders->SetDriveComboBox(As<win32::DriveComboBox>(this));
}

void DriveComboBox::SetColor(ColorValue color) {
    As<win32::DriveComboBox>(this)->SetColor(color);
}

std::string DriveComboBox::Drive() const {
    return As<win32::DriveComboBox>(this)->Drive();
}

void DriveComboBox::SetDrive(const std::string& root) {
    As<win32::DriveComboBox>(this)->SetDrive(root);
}

FolderList::FolderList(Form& parent, const Bounds& bounds)
    : Control(parent, Made(FormOf(parent).Add<win32::FolderList>(B(bounds)))) {
    As<win32::FolderList>(this)->OnChange = [this] {
        if (OnChange) {
            OnChange();
        }
    };
}

void FolderList::SetFileList(FileList* list) {
    As<win32::FolderList>(this)->SetFileList(As<win32::FileList>(list));
}

void FolderList::SetColor(ColorValue color) {
    As<win32::FolderList>(this)->SetColor(color);
}

void FolderList::SetItemHeight(int height) {
    As<win32::FolderList>(this)->SetItemHeight(height);
}

std::string FolderList::Directory() const {
    return As<win32::FolderList>(this)->Directory();
}

void FolderList::SetDirectory(const std::string& folder) {
    As<win32::FolderList>(this)->SetDirectory(folder);
}

FileList::FileList(Form& parent, const Bounds& bounds)
    : Control(parent, Made(FormOf(parent).Add<win32::FileList>(B(bounds)))) {}

void FileList::SetItemHeight(int height) {
    As<win32::FileList>(this)->SetItemHeight(height);
}

std::string FileList::Directory() const {
    return As<win32::FileList>(this)->Directory();
}

void FileList::SetDirectory(const std::string& folder) {
    As<win32::FileList>(this)->SetDirectory(folder);
}

void FileList::Update() {
    As<win32::FileList>(this)->Update();
}

const std::vector<std::string>& FileList::Names() const {
    return As<win32::FileList>(this)->Names();
}

std::string FileSystemRoot() {
    // The root of the drive Windows is on.
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
    if (length >= 3 && folder[1] == L':') {
        return Utf8(std::wstring_view(folder, 3));
    }
    return "C:\\";
}

// The progress window

namespace {

std::unique_ptr<Form::Native> MakeProgressForm() {
    auto native = std::make_unique<Form::Native>();
    native->form = std::make_unique<win32::ProgressWindow>();
    return native;
}

win32::ProgressWindow& Progress(const ProgressWindow& window) {
    return static_cast<win32::ProgressWindow&>(*window.GetNative().form);
}

} // namespace

ProgressWindow::ProgressWindow() : Form(MakeProgressForm()) {
    // The Win32 window handles its button, Esc and close box itself.
    Progress(*this).OnStopRequested = [this] {
        if (OnStopRequested) {
            OnStopRequested();
        }
    };
}

void ProgressWindow::SetOperation(std::string_view text) {
    Progress(*this).SetOperation(text);
}

void ProgressWindow::SetFraction(int thousandths) {
    Progress(*this).SetFraction(thousandths);
}

void ProgressWindow::SetCount(std::string_view text) {
    Progress(*this).SetCount(text);
}

void ProgressWindow::SetItem(std::string_view name) {
    Progress(*this).SetItem(name);
}

void ProgressWindow::SetAmount(std::string_view text) {
    Progress(*this).SetAmount(text);
}

void ProgressWindow::SetTimeLeft(std::string_view text) {
    Progress(*this).SetTimeLeft(text);
}

void ProgressWindow::ShowItemLines(bool show) {
    Progress(*this).ShowItemLines(show);
}

void ProgressWindow::SetCancelText(std::string_view text) {
    Progress(*this).SetCancelText(text);
}

void ProgressWindow::SetCancelEnabled(bool enabled) {
    Progress(*this).SetCancelEnabled(enabled);
}

void ProgressWindow::Finish() {
    Progress(*this).Finish();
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
    std::transform(id.begin(), id.end(), id.begin(),
                   [](wchar_t c) { return c == L'.' ? L'_' : static_cast<wchar_t>(towupper(c)); });
    HRSRC found = FindResourceW(nullptr, id.c_str(), MAKEINTRESOURCEW(10)); // RT_RCDATA
    if (found == nullptr) {
        return {};
    }
    HGLOBAL loaded = ::LoadResource(nullptr, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) {
        return {};
    }
    return std::string(static_cast<const char*>(data), SizeofResource(nullptr, found));
}

} // namespace vernisel
