// What stands where a text file is to be written on Windows.
#include "builder/win32/Win32.h"

namespace vernisel::fs {

using win32::Handle;
using win32::kShareAll;
using win32::LastFailure;
using win32::SystemPath;

namespace {

void Describe(const File& file, DWORD attributes, std::uint64_t size, Existing& e) {
    using Kind = Existing::Kind;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        e.kind = Kind::Folder;
    else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && file &&
             ::GetFileInformationByHandleEx(Handle(file), FileAttributeTagInfo, &tag, sizeof tag) &&
             tag.ReparseTag == IO_REPARSE_TAG_SYMLINK)
        e.kind = Kind::Link;
    else if (file && ::GetFileType(Handle(file)) != FILE_TYPE_DISK)
        e.kind = Kind::Other;
    else
        e.kind = Kind::File; // other reparse points (cloud files, deduplicated ones) too
    e.size = size;
    e.access = {attributes, 0, 0};
    e.writable = !(attributes & FILE_ATTRIBUTE_READONLY);
}

} // namespace

Existing LookAt(const Folder& folder, const std::string& name) {
    Existing e;
    const std::wstring path = SystemPath(folder, name);
    // Opened with every kind of sharing, so that holding it open keeps nobody out.
    File file = win32::Open(path, GENERIC_READ, kShareAll, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS);
    BY_HANDLE_FILE_INFORMATION info{};
    if (file && ::GetFileInformationByHandle(Handle(file), &info)) {
        Describe(file, info.dwFileAttributes,
                 (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow, e);
        if (e.kind == Existing::Kind::File)
            e.file = std::move(file);
        return e;
    }
    const Status failed = LastFailure();
    if (failed.kind() == ErrorKind::NotFound)
        return e;
    // An entry that may not be read: what its entry says.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        e.error = LastFailure();
        e.kind = e.error.kind() == ErrorKind::NotFound ? Existing::Kind::Absent
                                                       : Existing::Kind::Unknown;
        return e;
    }
    Describe(File(), data.dwFileAttributes,
             (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow, e);
    return e;
}

// Links and junctions are followed as the system follows them: making one needs a
// privilege (or developer mode) on Windows, and its owner is not looked at.
bool FollowLink(const std::string& path, std::string& target, std::string&) {
    // The system follows the whole chain; what it ends at is the file.
    const File file = win32::Open(SystemPath(path), FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS);
    if (!file)
        return false;
    const DWORD need = ::GetFinalPathNameByHandleW(Handle(file), nullptr, 0, FILE_NAME_NORMALIZED);
    std::wstring final(need, L'\0');
    const DWORD got =
        need ? ::GetFinalPathNameByHandleW(Handle(file), final.data(), need, FILE_NAME_NORMALIZED)
             : 0;
    if (got == 0 || got >= need)
        return false;
    final.resize(got);
    // The system gives it in the "\\?\" form; the builder's paths are the plain one.
    target = win32::Utf8(FullPath(final));
    return true;
}

void KeepAccess(const File&, const Access&) {
    // A new file in the folder gets the folder's inherited permissions, as the earlier
    // file did; a read-only file is never replaced. Nothing else guards a file here.
}

File OpenForRewrite(const Folder& folder, const std::string& name, bool truncate, Status& error) {
    File file =
        win32::Open(SystemPath(folder, name), GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                    truncate ? TRUNCATE_EXISTING : OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
    if (!file)
        error = LastFailure();
    return file;
}

} // namespace vernisel::fs
