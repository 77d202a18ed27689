// The platform layer's controls and file controls on the Win32 control layer.
#include "platform/BusyCursor.h"
#include "platform/FileControls.h"
#include "platform/ProgressWindow.h"
#include "platform/Shell.h"
#include "platform/win32/FileControls.h"
#include "platform/win32/Native.h"
#include "platform/win32/ProgressWindow.h"

#include <algorithm>
#include <atomic>

namespace vernisel {

namespace {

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

} // namespace

// Controls

Control::Control(Form& parent, std::unique_ptr<Native> native)
    : parent_(parent), native_(std::move(native)) {}

Control::~Control() = default;

void Control::SetSystemEnabled(bool enabled) {
    native_->control->SetEnabled(enabled);
}

bool Control::Enabled() const {
    return native_->control->Enabled();
}

void Control::SetSystemVisible(bool visible) {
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
    FormOf(parent_).FocusControl(native_->control->Handle());
}

bool Control::Focused() const {
    HWND focus = FormOf(parent_).FocusedChild();
    HWND mine = native_->control->Handle();
    return focus != nullptr && (focus == mine || IsChild(mine, focus) != FALSE);
}

bool Control::TabStop() const {
    return (GetWindowLongW(native_->control->Handle(), GWL_STYLE) & WS_TABSTOP) != 0;
}

void Control::FitText(int margin) {
    native_->control->FitText(margin);
}

void FitTextAlike(std::initializer_list<Control*> controls) {
    // The fitted fonts differ only in height: the smallest is the one of fewest pixels.
    HFONT smallest = nullptr;
    LONG smallestHeight = 0;
    for (Control* control : controls) {
        control->FitText();
        auto* font = reinterpret_cast<HFONT>(
            SendMessageW(control->GetNative().control->Handle(), WM_GETFONT, 0, 0));
        LOGFONTW info{};
        GetObjectW(font, sizeof(info), &info);
        const LONG height = info.lfHeight < 0 ? -info.lfHeight : info.lfHeight;
        if (smallest == nullptr || height < smallestHeight) {
            smallest = font;
            smallestHeight = height;
        }
    }
    for (Control* control : controls) {
        HWND hwnd = control->GetNative().control->Handle();
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(smallest), TRUE);
    }
}

Button::Button(Form& parent, const Bounds& bounds, std::string_view caption)
    : Control(parent, Made(FormOf(parent).Add<win32::Button>(bounds, caption))) {
    As<win32::Button>(this)->OnClick = [this] {
        if (OnClick) {
            OnClick();
        }
    };
}

Memo::Memo(Form& parent, const Bounds& bounds, const std::vector<std::string>& lines)
    : Control(parent, Made(FormOf(parent).Add<win32::Memo>(bounds, lines))) {}

Label::Label(Form& parent, const Bounds& bounds, std::string_view caption)
    : Control(parent, Made(FormOf(parent).Add<win32::Label>(bounds, caption))) {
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
                          bounds, shape == Shape::LoweredBox ? win32::Bevel::Shape::LoweredBox
                                                             : win32::Bevel::Shape::Frame))) {}

RadioButton::RadioButton(Form& parent, const Bounds& bounds, std::string_view caption,
                         bool startsGroup)
    : Control(parent, Made(FormOf(parent).Add<win32::RadioButton>(bounds, caption, startsGroup))),
      startsGroup_(startsGroup) {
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
    : Control(parent, Made(FormOf(parent).Add<win32::Picture>(bounds))) {}

bool Picture::LoadJpeg(const std::string& data) {
    return As<win32::Picture>(this)->LoadJpeg(data);
}

bool Picture::HasPicture() const {
    return As<win32::Picture>(this)->HasPicture();
}

SpinEdit::SpinEdit(Form& parent, const Bounds& bounds, CountReader read)
    : Control(parent, Made(FormOf(parent).Add<win32::SpinEdit>(bounds, std::move(read)))) {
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

// File controls

DriveComboBox::DriveComboBox(Form& parent, const Bounds& bounds)
    : Control(parent, Made(FormOf(parent).Add<win32::DriveComboBox>(bounds))) {}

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
    : Control(parent, Made(FormOf(parent).Add<win32::FolderList>(bounds))) {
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

std::string FolderList::HighlightedDirectory() const {
    return As<win32::FolderList>(this)->HighlightedDirectory();
}

bool FolderList::DirectoryExists() const {
    return As<win32::FolderList>(this)->Exists();
}

void FolderList::SetMissingWords(const std::string& mark, const std::string& /*tip*/) {
    // The Win32 list has no tip.
    As<win32::FolderList>(this)->SetMissingMark(mark);
}

FileList::FileList(Form& parent, const Bounds& bounds)
    : Control(parent, Made(FormOf(parent).Add<win32::FileList>(bounds))) {}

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

const NameList& FileList::Names() const {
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

} // namespace vernisel
