// Files and folders on Windows: errors, handles, UTF-16 paths, opening, reading,
// writing, listing and the state of a file.
#include "builder/FileSystemParts.h"
#include "builder/win32/Win32.h"

#include <algorithm>
#include <utility>

namespace vernisel::fs {

using win32::Adopt;
using win32::Handle;
using win32::kShareAll;
using win32::LastFailure;
using win32::SystemPath;

namespace {

// ERROR_DISK_QUOTA_EXCEEDED, which MinGW-w64's headers leave out.
constexpr DWORD kQuotaExceeded = 1295;

// FILETIME ticks (100 ns since 1601) between 1601 and 1970.
constexpr std::int64_t kTicksTo1970 = 116444736000000000;
constexpr std::int64_t kTicksPerSecond = 10000000;

// Splits ticks so that the nanoseconds are never negative, for times before 1970 too. One tick
// before 1970 gives since1970 = -1, which divides into 0 seconds and a rest of -1; the correction
// makes that -1 second and 9999999 ticks, so the result is {-1, 999999900}.
Timestamp FromTicks(std::int64_t ticks) {
    const std::int64_t since1970 = ticks - kTicksTo1970;
    std::int64_t seconds = since1970 / kTicksPerSecond;
    std::int64_t rest = since1970 % kTicksPerSecond;
    if (rest < 0) {
        rest += kTicksPerSecond;
        --seconds;
    }
    return {seconds, static_cast<std::int32_t>(rest * 100)};
}

// The way back from FromTicks. Nanoseconds below a full tick are dropped: 150 ns counts as one
// tick. {-1, 999999900} gives -10000000 + 9999999 = -1, one tick before 1970 again.
FILETIME ToFileTime(const Timestamp& time) {
    const std::int64_t ticks =
        time.seconds * kTicksPerSecond + time.nanoseconds / 100 + kTicksTo1970;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks));
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
    return ft;
}

// Several system errors share one kind, so that callers can decide by kind while the Status still
// carries the system's own code for its message.
constexpr ErrorMeaning kMeanings[] = {
    {ERROR_DISK_FULL, ErrorKind::DiskFull},
    {ERROR_HANDLE_DISK_FULL, ErrorKind::DiskFull},
    {kQuotaExceeded, ErrorKind::DiskFull},
    {ERROR_ACCESS_DENIED, ErrorKind::NoAccess},
    {ERROR_SHARING_VIOLATION, ErrorKind::NoAccess},
    {ERROR_LOCK_VIOLATION, ErrorKind::NoAccess},
    {ERROR_PRIVILEGE_NOT_HELD, ErrorKind::NoAccess},
    {ERROR_WRITE_PROTECT, ErrorKind::ReadOnly},
    {ERROR_FILE_NOT_FOUND, ErrorKind::NotFound},
    {ERROR_PATH_NOT_FOUND, ErrorKind::NotFound},
    {ERROR_BAD_NETPATH, ErrorKind::NotFound},
    {ERROR_FILE_EXISTS, ErrorKind::Exists},
    {ERROR_ALREADY_EXISTS, ErrorKind::Exists},
    {ERROR_DIRECTORY, ErrorKind::NotAFile},
    {ERROR_TOO_MANY_OPEN_FILES, ErrorKind::TooManyOpen},
    {ERROR_NOT_SUPPORTED, ErrorKind::Unsupported},
    {ERROR_INVALID_FUNCTION, ErrorKind::Unsupported},
    {ERROR_NOT_SAME_DEVICE, ErrorKind::Unsupported},
    {ERROR_CALL_NOT_IMPLEMENTED, ErrorKind::Unsupported},
};

} // namespace

Status win32::Failure(DWORD error) {
    return StatusOf(static_cast<int>(error), kMeanings);
}

// A code of 0 marks a failure this program found itself, such as Changed in ReadAt, which the
// system has no text for. Other codes are looked up in the system's message table.
std::string Status::Message() const {
    if (code_ == 0)
        return OwnMessage(kind_);
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system stores a pointer to its own buffer in text, hence the cast,
    // and LocalFree must release it. IGNORE_INSERTS is needed because some messages hold
    // placeholders such as %1 and no arguments are passed for them.
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code_), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // When the lookup fails, text is still null and n is 0: the string is then empty and the
    // number is reported in its place.
    std::wstring wide(text ? text : L"", n);
    ::LocalFree(text);
    // System messages end with a full stop and a line break, which would break up a line that goes
    // on after the message.
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ' ||
                             wide.back() == L'.'))
        wide.pop_back();
    return wide.empty() ? "Error " + std::to_string(code_) : win32::Utf8(wide);
}

std::wstring win32::SystemPath(const Folder& folder, std::string_view name) {
    // The folder's path as the folder list gave it, made whole once more for each name:
    // the name is never read by the system, whatever it ends with.
    std::string path = folder.path();
    path.reserve(path.size() + 1 + name.size());
    path.append(1, '\\').append(name);
    return SystemPath(path);
}

File win32::Open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
                 DWORD flags) {
    // On failure the reason is left in the thread's last error, so callers must read it before
    // they make another system call.
    return Adopt(::CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr));
}

// Both separators count, since Windows accepts either. Gives npos where the path has none.
std::size_t LastSeparator(std::string_view path) {
    return path.find_last_of("/\\");
}

namespace {

// Closes the system's descriptor or handle that a File holds.
Status CloseNative(std::intptr_t handle) {
    return ::CloseHandle(reinterpret_cast<HANDLE>(handle)) ? Status() : LastFailure();
}

} // namespace

void File::Reset() {
    if (handle_ != kNone)
        CloseNative(handle_); // nobody to tell of a failure
    // Marks the object empty, so that a second Reset does not close a handle value the system may
    // have given to another file by then.
    handle_ = kNone;
}

// For callers that need to know whether closing worked. The object is empty afterwards even if it
// failed, so the close is not tried twice. Unlike Reset it does not check for kNone: the file must
// be open.
Status File::Close() {
    return CloseNative(std::exchange(handle_, kNone));
}

// Writes at the file's current position until all is written. A call takes a 32-bit count, so
// larger data goes in pieces of at most 1 GiB: 2.5 GiB takes at least three calls. Empty data
// succeeds without a call.
Status WriteAll(const File& file, std::string_view data) {
    while (!data.empty()) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(Handle(file), data.data(), want, &written, nullptr))
            return LastFailure();
        // A write that succeeds but takes nothing would keep this loop running for ever, so it
        // counts as a full disk.
        if (written == 0)
            return win32::Failure(ERROR_DISK_FULL);
        data.remove_prefix(written);
    }
    return {};
}

// A single read from the current position, which may bring fewer bytes than asked for. At the end
// of a disk file it succeeds with got = 0; on failure got is left as it was.
Status ReadSome(const File& file, char* into, std::size_t size, std::size_t& got) {
    const auto want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD n = 0;
    if (!::ReadFile(Handle(file), into, want, &n, nullptr))
        return LastFailure();
    got = n;
    return {};
}

// Fills the whole buffer or fails. The offset is passed with each read, so the current position
// does not matter, but on a handle opened for synchronous use the read still moves it: use SeekTo
// before going on with ReadSome or WriteAll.
Status ReadAt(const File& file, std::uint64_t offset, char* into, std::size_t size) {
    while (size > 0) {
        OVERLAPPED at{};
        // The offset goes in two halves: 5 GiB is OffsetHigh = 1 and Offset = 1 GiB.
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(Handle(file), into, want, &got, &at)) {
            // A read with an explicit offset at or past the end fails with this error instead of
            // succeeding with 0 bytes. Both forms mean the file is shorter than the caller was
            // told.
            if (::GetLastError() == ERROR_HANDLE_EOF)
                return Status(ErrorKind::Changed, 0);
            return LastFailure();
        }
        if (got == 0)
            return Status(ErrorKind::Changed, 0); // ends before it said it would
        into += got;
        size -= got;
        offset += got;
    }
    return {};
}

// Cuts or extends the file without moving the current position, unlike SetEndOfFile in Restart,
// which goes by that position.
Status SetSize(const File& file, std::uint64_t size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return ::SetFileInformationByHandle(Handle(file), FileEndOfFileInfo, &end, sizeof end)
               ? Status()
               : LastFailure();
}

Status SeekTo(const File& file, std::uint64_t offset) {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    return ::SetFilePointerEx(Handle(file), to, nullptr, FILE_BEGIN) ? Status() : LastFailure();
}

Status MakeFolder(const std::string& path) {
    // Success means only that the name is taken: a file standing there gives the same error.
    // OpenFolder is what tells a folder from a file. Missing parent folders are not made.
    if (::CreateDirectoryW(SystemPath(path).c_str(), nullptr) ||
        ::GetLastError() == ERROR_ALREADY_EXISTS)
        return {};
    return LastFailure();
}

// Links and junctions are followed as the system follows them (see FollowLink).
Folder OpenFolderToWrite(const std::string& path, Status& error, std::string&) {
    Folder folder = OpenFolder(path);
    if (!folder)
        error = LastFailure();
    return folder;
}

Folder OpenFolder(const std::string& path) {
    // Held open (others may still rename or remove it, as on POSIX systems) to know
    // that it is there and is a folder; files in it are named through its path.
    File folder = win32::Open(SystemPath(path), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                              kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    // A folder may deny listing and still let files in it be opened by path, so a second try asks
    // for its attributes alone.
    if (!folder)
        folder = win32::Open(SystemPath(path), FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS);
    BY_HANDLE_FILE_INFORMATION info{};
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder at all, but it opens plain files as
    // well, so the attributes must decide.
    if (!folder || !::GetFileInformationByHandle(Handle(folder), &info) ||
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return {};
    return Folder(std::move(folder), path);
}

// Reports every entry but the two dot names, subfolders and hidden files included. A result of
// false means the list may be incomplete, though found has already been called for the names read
// until then.
bool ListNames(const Folder& folder, const std::function<void(std::string_view)>& found) {
    WIN32_FIND_DATAW entry;
    const HANDLE find =
        ::FindFirstFileExW(SystemPath(folder, "*").c_str(), FindExInfoBasic, &entry,
                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND; // an empty folder (a drive root)
    do {
        const std::wstring_view name = entry.cFileName;
        if (name != L"." && name != L"..")
            found(win32::Utf8(name));
    } while (::FindNextFileW(find, &entry));
    // The loop ends both after the last name and on a failure; only the error tells which. It is
    // read before FindClose, which could overwrite it.
    const bool complete = ::GetLastError() == ERROR_NO_MORE_FILES;
    ::FindClose(find);
    return complete;
}

Status FreeBytes(const std::string& folder, std::uint64_t& bytes) {
    // The first figure is what this user may still write, which under a quota can be less than the
    // free space of the volume.
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExW(SystemPath(folder).c_str(), &available, nullptr, nullptr))
        return LastFailure();
    bytes = available.QuadPart;
    return {};
}

Status AllocationUnit(const std::string& folder, std::uint64_t& bytes) {
    // GetDiskFreeSpaceW takes the root of the volume only.
    const std::wstring path = SystemPath(folder);
    // Leaves room for a closing backslash and the terminating null beyond the path's own length.
    std::wstring root(path.size() + 2, L'\0');
    if (!::GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size())))
        return LastFailure();
    DWORD sectorsPerCluster = 0;
    DWORD bytesPerSector = 0;
    DWORD freeClusters = 0;
    DWORD clusters = 0;
    if (!::GetDiskFreeSpaceW(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                             &clusters))
        return LastFailure();
    // Widened before multiplying, so the product is not cut to 32 bits. 8 sectors of 512 bytes
    // give 4096.
    bytes = std::uint64_t{sectorsPerCluster} * bytesPerSector;
    return {};
}

std::size_t OpenFileLimit(std::size_t want) {
    return want; // handles are bounded by memory only
}

std::size_t OpenFilesInUse() {
    return 0; // not needed: OpenFileLimit sets no bound
}

// Asks by name, without opening the file. A missing entry and a folder both give false and leave
// size untouched.
bool SizeOf(const Folder& folder, const std::string& name, std::uint64_t& size) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(SystemPath(folder, name).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    return true;
}

// True for folders too. Any failure to read the attributes counts as not there.
bool Exists(const Folder& folder, const std::string& name) {
    return ::GetFileAttributesW(SystemPath(folder, name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool LookAtPlainFile(const Folder& folder, const std::string& name, std::uint64_t& size,
                     Timestamp& modified) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(SystemPath(folder, name).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    // Time and size come from the same query, so they describe one moment.
    modified = FromTicks(
        static_cast<std::int64_t>((std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                                  data.ftLastWriteTime.dwLowDateTime));
    return true;
}

std::int64_t TimeResolution(const Folder& folder) {
    wchar_t name[MAX_PATH + 1] = {};
    if (!::GetVolumeInformationByHandleW(Handle(folder.file()), nullptr, 0, nullptr, nullptr,
                                         nullptr, name, MAX_PATH + 1))
        return 100;
    const std::wstring_view system = name;
    // exFAT does not begin with these three letters, so it gets past this test to its own.
    if (system.substr(0, 3) == L"FAT") // FAT, FAT12, FAT16, FAT32
        return 2'000'000'000;
    if (system == L"exFAT")
        return 10'000'000;
    return 100; // NTFS, ReFS and the rest count in FILETIME's 100 ns
}

Source OpenSource(const Folder& folder, const std::string& name) {
    Source source;
    // Others may go on writing, renaming or removing it meanwhile, as on POSIX systems:
    // a change is seen in its state, not prevented.
    source.file = win32::Open(SystemPath(folder, name), GENERIC_READ, kShareAll, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN);
    if (!source.file) {
        source.error = LastFailure();
        return source;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    // Devices and pipes can be opened by name as well, but have no size to rely on. Folders are
    // normally refused by the open already, as it lacks FILE_FLAG_BACKUP_SEMANTICS.
    if (::GetFileType(Handle(source.file)) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(Handle(source.file), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        source.file = File();
        source.error = Status(ErrorKind::NotAFile, 0);
        return source;
    }
    source.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    return source;
}

Status StateOf(const File& file, FileState& state) {
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    // Two queries, since the first has the identity and size but no change time. Both must succeed
    // before state is touched.
    if (!::GetFileInformationByHandle(Handle(file), &info) ||
        !::GetFileInformationByHandleEx(Handle(file), FileBasicInfo, &basic, sizeof basic))
        return LastFailure();
    state.id.volume = info.dwVolumeSerialNumber;
    state.id.number = {(std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow, 0};
    state.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    state.accessed = FromTicks(basic.LastAccessTime.QuadPart);
    state.modified = FromTicks(basic.LastWriteTime.QuadPart);
    state.changed = FromTicks(basic.ChangeTime.QuadPart);
    return {};
}

// The file opened once more, denying others the right to write: refused while anyone
// holds it open for writing (or a writable section of it open). Others keep every
// right meanwhile, since the new handle goes at once.
Writers OpenForWriting(const File& file) {
    const HANDLE again = ::ReOpenFile(Handle(file), GENERIC_READ, FILE_SHARE_READ, 0);
    if (again != INVALID_HANDLE_VALUE) {
        ::CloseHandle(again);
        return Writers::None;
    }
    // Only a sharing violation speaks for a writer; any other refusal says nothing either way. The
    // given handle takes part in the check too, so it must itself be open without write access, as
    // OpenSource opens it.
    return ::GetLastError() == ERROR_SHARING_VIOLATION ? Writers::Some : Writers::Unknown;
}

Writers OpenForWritingAgain(const File& file) {
    return OpenForWriting(file);
}

Status KeepTimes(const File& file, const FileState& from) {
    const FILETIME accessed = ToFileTime(from.accessed);
    const FILETIME modified = ToFileTime(from.modified);
    // The null leaves the creation time alone.
    return ::SetFileTime(Handle(file), nullptr, &accessed, &modified) ? Status() : LastFailure();
}

Status Restart(const File& in, const File& out) {
    if (Status back = SeekTo(in, 0); !back)
        return back;
    if (Status back = SeekTo(out, 0); !back)
        return back;
    // Cuts the file at its current position, so out must have been moved to 0 first: any other
    // position would keep the old bytes before it.
    return ::SetEndOfFile(Handle(out)) ? Status() : LastFailure();
}

} // namespace vernisel::fs
