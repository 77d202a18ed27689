#pragma once

#include "builder/FileSystem.h"
#include "utf16/SystemPath.h"
#include "utf16/Utf16.h"

#include <string>
#include <string_view>
#include <windows.h>

// What the Windows files of the file-system layer share: the handle inside a File,
// UTF-8 paths as the system's UTF-16 ones, and GetLastError() in the builder's terms.
namespace vernisel::fs::win32 {

inline HANDLE Handle(const File& file) {
    return reinterpret_cast<HANDLE>(file.native());
}

inline File Adopt(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? File() : File(reinterpret_cast<std::intptr_t>(handle));
}

// The error code in the builder's terms.
Status Failure(DWORD error);

// GetLastError(), right after the call that failed.
inline Status LastFailure() {
    return Failure(::GetLastError());
}

using vernisel::Utf8;
using vernisel::Wide;

// Every file function is given a path in the one form of utf16/SystemPath.h, whole and
// with the "\\?\" prefix, so that names ending in a dot or a blank, device names inside
// a folder and paths past MAX_PATH reach the file system as they are.
using vernisel::SystemPath;
// The path of name in folder, in that form.
std::wstring SystemPath(const Folder& folder, std::string_view name);

// Opens a file by its system path; the flags of CreateFileW.
File Open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags);

// Sharing that lets others read, write, rename and remove the file while it is open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

} // namespace vernisel::fs::win32
