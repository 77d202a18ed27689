// Where the keyboard's focus goes, written once for every system: the systems only say
// which control has it and give it to one.
//
// Windows' dialog manager is the reference. Tab and Shift+Tab go through the tab stops
// that are enabled and shown, in the dialog's order (IsDialogMessage), and a dialog
// moves the focus on before it disables the control that has it (WM_NEXTDLGCTL): a
// focus left on a disabled control is lost, and no key reaches the window any more. Qt
// does the same through QWidget::focusNextPrevChild; here it is done before the
// system sees the control go, so that both systems take the same road.
#include "platform/ControlRules.h"
#include "platform/Controls.h"
#include "platform/Form.h"

namespace vernisel {
namespace {

constexpr std::size_t kNoControl = static_cast<std::size_t>(-1);

} // namespace

void Form::Show() {
    ShowOnScreen();
    FocusFirstControl();
}

void Control::SetEnabled(bool enabled) {
    if (!enabled) {
        parent_.MoveFocusOff(*this);
    }
    SetSystemEnabled(enabled);
}

void Control::SetVisible(bool visible) {
    if (!visible) {
        parent_.MoveFocusOff(*this);
    }
    SetSystemVisible(visible);
}

namespace {

// The form's controls as the focus rule sees them; the radio buttons made one after
// the other form a group, from the one that starts it.
std::vector<FocusStop> StopsOf(const std::vector<std::unique_ptr<Control>>& controls,
                               const Control* leaving) {
    std::vector<FocusStop> stops;
    int group = -1;
    int groups = 0;
    for (const auto& control : controls) {
        FocusStop stop;
        stop.takesFocus = control.get() != leaving && control->TabStop() && control->Enabled() &&
                          control->Visible();
        if (const auto* radio = dynamic_cast<const RadioButton*>(control.get())) {
            if (radio->StartsGroup() || group < 0) {
                group = groups++;
            }
            stop.radioGroup = group;
            stop.checked = radio->Checked();
        } else {
            group = -1;
        }
        stops.push_back(stop);
    }
    return stops;
}

} // namespace

Control* Form::FocusedControl() const {
    for (const auto& control : controls_) {
        if (control->Focused()) {
            return control.get();
        }
    }
    return nullptr;
}

bool Form::FocusNext(bool forward) {
    const Control* focused = FocusedControl();
    std::size_t from = kNoControl;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i].get() == focused) {
            from = i;
        }
    }
    const auto next = NextFocus(StopsOf(controls_, nullptr), from, forward);
    if (!next) {
        return false;
    }
    controls_[*next]->SetFocus();
    return true;
}

void Form::FocusFirstControl() {
    if (FocusedControl() != nullptr) {
        return;
    }
    if (const auto first = NextFocus(StopsOf(controls_, nullptr), kNoControl, true)) {
        controls_[*first]->SetFocus();
    }
}

void Form::MoveFocusOff(const Control& leaving) {
    if (!leaving.Focused()) {
        return;
    }
    std::size_t from = kNoControl;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i].get() == &leaving) {
            from = i;
        }
    }
    if (const auto next = NextFocus(StopsOf(controls_, &leaving), from, true)) {
        controls_[*next]->SetFocus();
    } else {
        FocusItself();
    }
}

} // namespace vernisel
