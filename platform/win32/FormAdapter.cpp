// The platform layer's Form on Win32: each call to the form's win32::Form.
#include "platform/win32/Native.h"

namespace vernisel {

Form::Form(Border border) : native_(std::make_unique<Native>()) {
    native_->form =
        std::make_unique<win32::Form>(border == Border::ToolWindow ? win32::Form::Border::ToolWindow
                                                                   : win32::Form::Border::Dialog);
    ConnectFormEvents(*this, *native_->form);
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

void Form::ShowOnScreen() {
    native_->form->Show();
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

} // namespace vernisel
