#include "platform/win32/MessageBoxes.h"

#include "utf16/Utf16.h"

#include <algorithm>
#include <commctrl.h>

namespace vernisel::win32 {

bool ShowMessageBox(HWND owner, std::string_view caption, std::string_view text, BoxKind kind) {
    UINT type = MB_OK;
    switch (kind) {
    case BoxKind::Information:
        type = MB_OK | MB_ICONINFORMATION;
        break;
    case BoxKind::Warning:
        type = MB_OK | MB_ICONWARNING;
        break;
    case BoxKind::Error:
        type = MB_OK | MB_ICONERROR;
        break;
    case BoxKind::Question:
        type = MB_YESNO | MB_ICONQUESTION;
        break;
    }
    const int answer = MessageBoxW(owner, Wide(text).c_str(), Wide(caption).c_str(), type);
    return kind != BoxKind::Question || answer == IDYES;
}

std::size_t ShowChoiceBox(HWND owner, std::string_view caption, std::string_view text,
                          const std::vector<std::string>& answers, std::size_t defaultAnswer,
                          std::size_t cancelAnswer) {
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
        const std::wstring title = Wide(caption);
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
        config.hwndParent = owner;
        config.hInstance = GetModuleHandleW(nullptr);
        // Esc and the close box cancel; the text is shown as it is, line breaks kept.
        config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_USE_HICON_MAIN;
        config.pszWindowTitle = title.c_str();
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
    const int answer = MessageBoxW(owner, Wide(text).c_str(), Wide(caption).c_str(), type);
    for (std::size_t i = 0; i < std::min<std::size_t>(answers.size(), 3); ++i) {
        if (answer == kBoxAnswers[i]) {
            return i;
        }
    }
    return cancelAnswer;
}

} // namespace vernisel::win32
