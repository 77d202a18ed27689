// The platform layer's shell functions on Win32's shell and the program's resources.
#include "platform/Shell.h"
#include "platform/win32/Shell.h"
#include "utf16/Utf16.h"

#include <algorithm>
#include <cwctype>
#include <windows.h>

namespace vernisel {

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
