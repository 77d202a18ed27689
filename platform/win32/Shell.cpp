/*
 * Finds the program's folder and hands addresses and documents to the Windows shell, with the main
 * form as owner when there is one.
 */
#include "platform/win32/Shell.h"

#include "platform/win32/Application.h"

#include <shellapi.h>

namespace vernisel::win32 {

std::string ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A full buffer means the path was cut off, so it doubles: 260, 520 and so on. Failure
        // gives length 0, which ends as ".".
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

// Null is a valid owner, so the calls work before a main form exists.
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
    // The returned HINSTANCE is really a number.
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(ShellOwner(), L"open", Wide(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // Above 32 is success, as the shell has it.
    return result > 32;
}

} // namespace vernisel::win32
