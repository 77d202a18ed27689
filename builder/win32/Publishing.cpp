// Files made unseen and published under their names on Windows. Windows has no file
// without a name: each is made as a hidden ".vernisel-<random>.tmp", and held open
// without delete sharing for as long as this run has it, which is its lock: no other
// program (nor the cleaner of another run) can remove or rename it meanwhile. It is
// renamed through that same handle, so the lock is never let go before it has its name.
//
// The hidden files are made in a hidden folder ".vernisel-work.tmp" inside the folder
// and moved out under their names. A new name is looked for in the folder it goes to:
// NTFS finds it in the folder's index, but Wine reads the whole folder to look for a
// name that differs only in case, so that a file made beside ten thousand pages and
// then renamed there would cost two readings of the folder where one will do.
#include "builder/TemporaryNames.h"
#include "builder/win32/Win32.h"

#include <cstring>
#include <vector>

namespace vernisel::fs {

using win32::Handle;
using win32::LastFailure;
using win32::SystemPath;

namespace {

constexpr std::string_view kWorkFolder = ".vernisel-work.tmp";

std::string InWorkFolder(const std::string& name) {
    std::string path(kWorkFolder);
    return path.append(1, '\\').append(name);
}

// Removes the hidden temporary files that killed runs left in the work folder, then
// the folder itself, unless a run at work still has a file there.
void RemoveWorkFolder(const Folder& folder) {
    WIN32_FIND_DATAW found;
    const HANDLE search =
        ::FindFirstFileExW(SystemPath(folder, InWorkFolder("*")).c_str(), FindExInfoBasic, &found,
                           FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = win32::Utf8(found.cFileName);
            if (IsTemporaryName(name))
                ::DeleteFileW(SystemPath(folder, InWorkFolder(name)).c_str());
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(SystemPath(folder, kWorkFolder).c_str());
}

// The full path of name in folder in the system's own form ("\??\C:\..."), which a
// rename through a handle takes on every Windows and on Wine: the "\\?\" form of every
// other call, under the prefix the system itself reads.
std::wstring NtPath(const Folder& folder, const std::string& name) {
    std::wstring path = SystemPath(folder, name);
    if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\"))
        path.replace(0, 4, L"\\??\\");
    return path;
}

// Renames the open file to name in folder; where replace is set, in place of whatever
// file stands there, in one step. Nothing is flushed here: the file's data was flushed
// before, and the names of a whole batch reach the disk with one flush of their folder
// afterwards (SyncName), where a flush per rename would cost a round trip to the disk
// for each file.
Status Rename(const Folder& folder, const File& file, const std::string& name, bool replace) {
    const std::wstring path = NtPath(folder, name);
    const std::size_t nameBytes = path.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(info->FileName, path.data(), nameBytes);
    if (!::SetFileInformationByHandle(Handle(file), FileRenameInfo, info,
                                      static_cast<DWORD>(buffer.size())))
        return LastFailure();
    return {};
}

// Shows the file as any other once it has its name: the hidden attribute goes. Windows
// has no call that gives a file its name and its attributes at once, and the file must
// stay hidden until it has its name: the source list leaves out hidden files only, so
// that a killed run's leftover in a folder that is also a source would otherwise be
// listed as a photograph. A change of the file's record, not a flush.
Status Unhide(const File& file) {
    FILE_BASIC_INFO basic{}; // times of 0 stay as they are
    basic.FileAttributes = FILE_ATTRIBUTE_ARCHIVE;
    return ::SetFileInformationByHandle(Handle(file), FileBasicInfo, &basic, sizeof basic)
               ? Status()
               : LastFailure();
}

// Whether a rename through the handle is refused as such (an old system or a network
// file system), so that the rename by name is left.
bool RenameByHandleUnsupported(const Status& status) {
    return status.kind() == ErrorKind::Unsupported ||
           status.systemCode() == ERROR_INVALID_PARAMETER;
}

bool IsTaken(DWORD error) {
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
}

// Renames by name, with the lock let go: only where the handle cannot rename.
Status MoveByName(const Folder& folder, Unpublished& file, const std::string& name, DWORD flags) {
    file.file = File();
    if (!::MoveFileExW(SystemPath(folder, file.temp).c_str(), SystemPath(folder, name).c_str(),
                       flags | MOVEFILE_WRITE_THROUGH))
        return LastFailure();
    file.temp.clear();
    return {};
}

Status Published(Unpublished& file) {
    file.file = File();
    file.temp.clear();
    return {};
}

} // namespace

FileMaker::FileMaker(const Folder& folder) : folder_(folder), unnamed_(false) {}

FileMaker::~FileMaker() {
    if (aside_)
        ::RemoveDirectoryW(SystemPath(folder_, kWorkFolder).c_str()); // kept while in use
}

Status FileMaker::Create(Unpublished& file) {
    return CreateNamed(file);
}

Status FileMaker::CreateNamed(Unpublished& file) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        file.temp = RandomTemporaryName();
        if (!noWorkFolder_)
            file.temp = InWorkFolder(file.temp);
        file.file =
            win32::Open(SystemPath(folder_, file.temp), GENERIC_READ | GENERIC_WRITE | DELETE,
                        FILE_SHARE_READ, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN);
        if (file.file) {
            aside_ = aside_ || !noWorkFolder_;
            return {};
        }
        if (::GetLastError() == ERROR_PATH_NOT_FOUND && !noWorkFolder_) {
            // The work folder is not there yet, or another run removed it on its way out:
            // made (again), hidden. Where it cannot be made, files are made beside
            // their names.
            const std::wstring work = SystemPath(folder_, kWorkFolder);
            if (::CreateDirectoryW(work.c_str(), nullptr)) {
                aside_ = true;
                ::SetFileAttributesW(work.c_str(), FILE_ATTRIBUTE_HIDDEN);
            } else if (::GetLastError() != ERROR_ALREADY_EXISTS) {
                noWorkFolder_ = true;
            }
            continue;
        }
        if (!IsTaken(::GetLastError())) {
            const Status failed = LastFailure();
            file.temp.clear();
            return failed;
        }
    }
    file.temp.clear();
    return win32::Failure(ERROR_FILE_EXISTS);
}

Status FileMaker::Publish(Unpublished& file, const std::string& name) {
    if (Status shown = Unhide(file.file); !shown)
        return shown;
    if (noReplaceRename_) {
        const Status renamed = Rename(folder_, file.file, name, false);
        if (renamed)
            return Published(file);
        if (!RenameByHandleUnsupported(renamed))
            return IsTaken(static_cast<DWORD>(renamed.systemCode()))
                       ? Status(ErrorKind::Exists, renamed.systemCode())
                       : renamed;
        noReplaceRename_ = false;
    }
    const Status moved = MoveByName(folder_, file, name, 0);
    return moved || !IsTaken(static_cast<DWORD>(moved.systemCode()))
               ? moved
               : Status(ErrorKind::Exists, moved.systemCode());
}

void FileMaker::Discard(Unpublished& file) {
    if (file.file) {
        // Removed through the handle that holds the lock; it goes when that closes.
        FILE_DISPOSITION_INFO remove{};
        remove.DeleteFile = TRUE;
        if (!::SetFileInformationByHandle(Handle(file.file), FileDispositionInfo, &remove,
                                          sizeof remove))
            file.file = File();
    }
    file.file = File();
    if (!file.temp.empty())
        ::DeleteFileW(SystemPath(folder_, file.temp).c_str()); // gone already, or unlocked
    file.temp.clear();
}

void RemoveIfStale(const Folder& folder, const std::string& name) {
    if (name == kWorkFolder) {
        RemoveWorkFolder(folder);
        return;
    }
    // A run at work holds its file open without delete sharing: then this fails.
    ::DeleteFileW(SystemPath(folder, name).c_str());
}

Status PublishReplacing(const Folder& folder, Unpublished& file, const std::string& name) {
    if (Status shown = Unhide(file.file); !shown)
        return shown;
    const Status renamed = Rename(folder, file.file, name, true);
    if (renamed)
        return Published(file);
    if (!RenameByHandleUnsupported(renamed))
        return renamed;
    return MoveByName(folder, file, name, MOVEFILE_REPLACE_EXISTING);
}

} // namespace vernisel::fs
