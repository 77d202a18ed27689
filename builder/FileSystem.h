#pragma once

#include "builder/Progress.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The builder's one door to the operating system's files: open files and folders,
// whole writes, the copy of a file's bytes, files made unseen and then published under
// their names, and making it all durable. The rest of the builder says what it wants
// through these functions and makes no system call of its own. Each system has its
// own implementation in a folder beside this header (posix/, win32/), chosen in
// CMakeLists.txt; nothing here is particular to one of them.
//
// Paths and names are UTF-8 byte strings as the folder lists give them (on POSIX
// systems any bytes). A function that can fail says why with a Status.
namespace vernisel::fs {

// Why a file operation failed, in the builder's own terms; the system's own code rides
// along for the message.
enum class ErrorKind {
    None,
    DiskFull,    // no room left (or the user's quota is used up)
    NoAccess,    // not allowed: permissions, a read-only file, a file in use
    ReadOnly,    // the medium or file system takes no writes at all
    NotFound,    // no such file or folder
    Exists,      // something of that name is there already
    NotAFile,    // a folder, device, pipe or other entry where a plain file was wanted
    TooManyOpen, // this process or the system holds too many open files
    Changed,     // the file is not what it was a moment ago (shorter than it said)
    Unsupported, // the file system or the handle does not do this
    ForeignLink, // a symbolic link of another user on the way, not followed to write
    Failed,      // anything else: an I/O error, a name too long, ...
};

class Status {
public:
    Status() = default;
    Status(ErrorKind kind, int systemCode) : kind_(kind), code_(systemCode) {}

    bool ok() const { return kind_ == ErrorKind::None; }
    explicit operator bool() const { return ok(); }
    ErrorKind kind() const { return kind_; }
    // The system's own number for the error (errno, GetLastError()), 0 when the builder
    // made the error up itself.
    int systemCode() const { return code_; }
    // The system's text for it, for a message to a person.
    std::string Message() const;

private:
    ErrorKind kind_ = ErrorKind::None;
    int code_ = 0;
};

// An open file or folder; closed when it goes out of scope. What it holds is the
// system's own (a descriptor, a handle) and only the implementation looks at it.
class File {
public:
    File() = default;
    ~File() { Reset(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}
    File& operator=(File&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, kNone);
        }
        return *this;
    }
    explicit operator bool() const { return handle_ != kNone; }
    // Closes now and tells whether the close succeeded: a late write error of the file
    // system shows up here.
    Status Close();

    // For the implementation only.
    static constexpr std::intptr_t kNone = -1;
    explicit File(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t native() const { return handle_; }

private:
    // Closes the file, if any, with no one to tell of a failure. Reset and Close are
    // defined beside the system's other calls.
    void Reset();
    std::intptr_t handle_ = kNone;
};

// A folder held open so that files are named relative to it. Where the folder may be
// searched but not read, it serves for naming only: listing and syncing it then fail.
class Folder {
public:
    Folder() = default;
    explicit operator bool() const { return static_cast<bool>(file_); }
    // The path it was opened by, as given.
    const std::string& path() const { return path_; }

    // For the implementation only.
    Folder(File file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}
    const File& file() const { return file_; }

private:
    File file_;
    std::string path_;
};

// A point in time: seconds and nanoseconds since 1970-01-01 UTC (as fine as the file
// system keeps it).
struct Timestamp {
    std::int64_t seconds = 0;
    std::int32_t nanoseconds = 0;
    bool operator==(const Timestamp&) const = default;
};

// Which file this is, as long as it exists: the volume (device) and the file's number
// on it.
struct FileId {
    std::uint64_t volume = 0;
    std::array<std::uint64_t, 2> number{};
    bool operator==(const FileId&) const = default;
};

// What the file system says of an open file, enough to tell whether it changed.
struct FileState {
    FileId id;
    std::uint64_t size = 0;
    Timestamp accessed;
    Timestamp modified;
    // Moves on any change to the file's contents or attributes, even one that sets the
    // modification time back, where the system keeps such a time (else = modified).
    Timestamp changed;
};

// Whether the file is the same, with the same size and contents as far as the file
// system can tell: same file, size, modification and change time (access time aside).
bool Unchanged(const FileState& before, const FileState& after);

// Where the folder part of path ends: the position of its last separator ("/", and on
// Windows "\\" as well), or npos for a bare name.
std::size_t LastSeparator(std::string_view path);

// Writes all of data, riding out short writes and interruptions. A write that makes no
// progress counts as a full disk.
Status WriteAll(const File& file, std::string_view data);

// Creates a folder; an existing one is left as it is.
Status MakeFolder(const std::string& path);

Folder OpenFolder(const std::string& path);

// Calls found with the name of every entry of folder ("." and ".." left out); false
// when the folder cannot be listed.
bool ListNames(const Folder& folder, const std::function<void(std::string_view)>& found);

// Makes the folder's entries (names created, renamed or removed in it) durable.
// Unsupported for a folder held for naming only, whose names reach the disk with the
// file system's next commit.
Status SyncFolder(const Folder& folder);

// Makes durable the name a file has in folder, where SyncFolder may not reach the disk
// (a FUSE daemon may ignore a folder's sync): syncs the file itself, which commits its
// name on the file systems beneath (ext4 and XFS commit every change made before it
// too, btrfs only that file and its names: each name needs its own call). Does nothing
// where SyncFileSystem does its work, or where the rename itself went through to the
// disk. A failure means the name may be lost with the next power cut.
Status SyncName(const Folder& folder, const std::string& name);

// SyncName for each of names, given in folder since its last sync: on Windows one
// flush of the folder makes them all durable (or one of the file named last, where the
// folder may not be flushed), elsewhere each is synced through its file. What became of
// each, in order.
std::vector<Status> SyncNames(const Folder& folder, const std::vector<std::string>& names);

// Writes everything the file system holding folder has in memory to the disk and
// waits for it: one round for any number of files. Only where that is known to reach
// the disk itself (local file systems the system writes out on its own); elsewhere
// (FUSE, network and unknown file systems, and Windows, where a volume flush needs
// administrator rights) it does nothing and fails (Unsupported), and each file must be
// made durable with SyncData.
Status SyncFileSystem(const Folder& folder);

// Writes the file's data to the disk and waits for it.
Status SyncData(const File& file);

// Asks the system to start writing the file's data to the disk now, without waiting,
// so that a later sync finds little left to do (where the system offers that).
void StartWriteBack(const File& file);

// The bytes this process may still write on the file system that holds folder (what is
// available to this user: a reserve for the administrator and quotas taken into
// account); fails when it cannot be told. The import's room check asks it before copying.
Status FreeBytes(const std::string& folder, std::uint64_t& bytes);

// The allocation unit of the file system that holds folder: the bytes a file's size is
// rounded up to on the disk (a block, a cluster). Fails when it cannot be told.
Status AllocationUnit(const std::string& folder, std::uint64_t& bytes);

// How many files this process may hold open at once; raises its own limit towards
// want first, as far as the system allows.
std::size_t OpenFileLimit(std::size_t want);

// How many files this process holds open now; 0 when it cannot tell.
std::size_t OpenFilesInUse();

// The size of the plain file name in folder (a link followed); false for anything else
// or when it cannot be looked at.
bool SizeOf(const Folder& folder, const std::string& name, std::uint64_t& size);

// Opens the folder at path to make and replace files in it. A symbolic link on the way
// is followed only where it belongs to the user this process runs as or to the
// administrator (root): anybody else who may write in a folder on the way could point
// a link of theirs at any file, and have it replaced or a folder of the system written
// into. The first other link found fails the open with ForeignLink, and link is its
// path (as formed from path, or from the links followed to it).
Folder OpenFolderToWrite(const std::string& path, Status& error, std::string& link);

// Whether folder holds an entry of that name (of any kind; a link is not followed).
bool Exists(const Folder& folder, const std::string& name);

// The size and modification time of the plain file name in folder (a link followed),
// from the file system's record of it: the file is not opened. False for anything
// else or when it cannot be looked at.
bool LookAtPlainFile(const Folder& folder, const std::string& name, std::uint64_t& size,
                     Timestamp& modified);

// How finely the file system that holds folder keeps a modification time, in
// nanoseconds: a time given to a file there reads back cut (or rounded) to it. 2 s on
// FAT, 10 ms on exFAT, 100 ns on NTFS and on any other disk of Windows, whose times
// count 100 ns, 1 where times are kept to the nanosecond. A disk through FUSE or a
// Windows share, which may be any of these, counts 2 s.
std::int64_t TimeResolution(const Folder& folder);

// Whether this process may make files in folder: one is made there, unseen where the
// file system allows it (else under a hidden temporary name), and removed at once. A
// full disk is no answer (DiskFull), a read-only medium is (ReadOnly), and so is a
// folder this process may not write (NoAccess).
Status ProbeWrite(const Folder& folder);

// A file to copy from, opened for reading. file is empty when the entry cannot be
// opened or is not a plain file; error then says why (NotAFile for an entry that is
// not a plain file).
struct Source {
    File file;
    std::uint64_t size = 0; // when it was opened
    Status error;
};

// Opens name in folder without blocking on a FIFO or device put in its place, and asks
// the system to start reading its data in the background.
Source OpenSource(const Folder& folder, const std::string& name);

Status StateOf(const File& file, FileState& state);

// Whether some process holds the file open for writing (a writable memory map
// included): None, Some, or Unknown where this cannot be told (a file of another owner,
// or a FUSE or network file system, whose writers elsewhere this system does not see).
enum class Writers { None, Some, Unknown };
Writers OpenForWriting(const File& file);
// The same asked again of a file whose first answer was None or Some, through the same
// open file: what the first call learned of its file system holds, and is not asked
// again (two system calls fewer a copied file on Linux).
Writers OpenForWritingAgain(const File& file);

// Gives the file the access and modification time of from.
Status KeepTimes(const File& file, const FileState& from);

// Puts both files back to their start and empties out, to copy in again from scratch.
Status Restart(const File& in, const File& out);

// A file being made in a folder that shows under a name only once it is published:
// made unnamed where the file system allows, and otherwise under a hidden temporary
// name ".vernisel-<random>.tmp", locked for as long as this run holds it, so that
// RemoveIfStale can tell a leftover of a killed run from the file of a run still at
// work. On Windows that name is in a hidden folder ".vernisel-work.tmp" inside the
// folder (see FileMaker).
struct Unpublished {
    File file;
    std::string temp; // the hidden name relative to the folder, or empty for an unnamed file
};

// Makes files in one folder and publishes them under their names, never replacing a
// file that is already there; remembers what the folder's file system supports.
class FileMaker {
public:
    explicit FileMaker(const Folder& folder);
    // Removes the hidden folder its files were made in, where it made one and no other
    // run's file is left there.
    ~FileMaker();
    FileMaker(const FileMaker&) = delete;
    FileMaker& operator=(const FileMaker&) = delete;

    // A new empty file, open for reading and writing, the user's alone while it is
    // being made (readable and writable by its owner only, or hidden): a cleaner of
    // another run can always open a leftover to take its lock.
    Status Create(Unpublished& file);
    // Gives the file what a new file of the user gets (0666 less the umask, or no
    // attribute that hides it), then its name, unless something of that name exists
    // (Exists). On failure the file stays unpublished, for Discard; but for one: where
    // the name was given through a second name of the hidden temporary, which then could
    // not be removed, the file stands whole under name too, and Discard tries the hidden
    // name again.
    Status Publish(Unpublished& file, const std::string& name);
    // Closes the file and removes what it had written.
    void Discard(Unpublished& file);

private:
    Status CreateNamed(Unpublished& file);

    const Folder& folder_;
    std::uint32_t newFileAccess_ = 0; // what a new file of the user gets, in the system's terms
    bool unnamed_;
    bool noReplaceRename_ = true;
    bool linkByHandle_ = true;  // an unnamed file may be linked by its handle, until refused
    bool aside_ = false;        // files were made in a hidden folder of their own
    bool noWorkFolder_ = false; // that folder cannot be made: files are made beside their names
};

// Whether name is that of a hidden temporary file the builder makes.
bool IsTemporaryName(std::string_view name);

// Removes the hidden temporary file name from folder if a killed run left it there:
// never the file of a run still at work.
void RemoveIfStale(const Folder& folder, const std::string& name);

// Removes the hidden temporary files that killed runs left in folder; those of a run
// at work stay.
void RemoveStaleTemporaries(const Folder& folder);

// How a copy ended. On Failed, error says why and reading tells whether it came from
// reading the source (otherwise from writing the copy).
struct CopyResult {
    enum class End { Done, Stopped, Failed };
    End end = End::Done;
    Status error;
    bool reading = false;
    std::uint64_t bytes = 0; // copied
};

// Copies file contents, inside the system where the file systems allow it, and
// remembers for the rest of its life that a faster way is not available here. One per
// import.
class Copier {
public:
    Copier();
    ~Copier();
    Copier(const Copier&) = delete;
    Copier& operator=(const Copier&) = delete;

    // Reads the first bytes of in and of out again, from their start, and tells whether
    // they are the same. A copy made while a writer was at work on in holds parts of
    // two versions, which in, read again once the copy is done, no longer matches;
    // the second read mostly finds both files in memory. Fails with Changed on a
    // difference, and with the error on a read error.
    Status Same(const File& in, const File& out, std::uint64_t bytes);

    // Watches in for writes from now until the next Watch, where the system tells of
    // every write to a file of this machine (inotify on Linux: every write call, whatever
    // the clock says, but not a write through a writable memory map, nor a write on
    // another machine or beneath a FUSE file system); Written tells whether one came
    // since. False where nothing can be watched.
    void Watch(const File& in);
    bool Written();

    // Copies size bytes from in (read from its position) to out; size is the size the
    // caller found just before. A file that gives less (a virtual one) is copied to its
    // end, and one that reports no size is read to its end, since some virtual files
    // do. Works in slices of 8 MiB so that the observer hears of progress (Copied) and
    // may stop a large copy between slices (StopRequested).
    CopyResult Copy(const File& in, const File& out, std::uint64_t size, WorkObserver& observer);

    // The size of each buffer of a copy through memory: the system's choice, defined
    // beside its copying.
    static const std::size_t kBufferSize;

private:
    enum class Method { InSystem, InSystemStream, ReadWrite };
    CopyResult ReadWrite(const File& in, const File& out, WorkObserver& observer);

    Method method_ = Method::InSystem;
    std::unique_ptr<char[]> buffer_;
    std::unique_ptr<char[]> second_;      // Same's other buffer
    std::intptr_t watcher_ = File::kNone; // for Watch, made at its first call
    std::intptr_t watched_ = File::kNone;
};

// A descriptor of its own for the open file, which reads it as it is on its disk rather
// than from what this system keeps of it in memory: for a file on FUSE or a network
// file system (whose own cache may hold what was read a moment ago while the file
// changed beneath or elsewhere), newly opened and its cached pages dropped. Empty where
// the system's cache is the file (a local file system) or where this cannot be had.
File OpenUncached(const File& file);

// --- Text files: what stands at a name, and putting a new file in its place -----------

// How the system guards a file (its owner and permissions, or its attributes), held
// only to be given to a file that replaces it (KeepAccess); the builder never reads it.
using Access = std::array<std::uint32_t, 3>;

// What stands at a name in a folder that a text file is about to be written to.
struct Existing {
    enum class Kind {
        Absent, // nothing of that name
        File,   // a plain file
        Link,   // a symbolic link (not followed)
        Folder,
        Other,  // a FIFO, socket or device
        Unknown // could not be looked at; error says why
    };
    Kind kind = Kind::Absent;
    fs::File file; // the plain file, open for reading; empty when it may not be read
    std::uint64_t size = 0;
    Access access{};
    // Whether this process may write the file. A file marked read-only for everybody is
    // read-only for an administrator too.
    bool writable = false;
    Status error;
};

// Looks at name in folder without following a link there and without blocking on a
// FIFO put there.
Existing LookAt(const Folder& folder, const std::string& name);

// The path of the file that the link at path leads to, through a chain of links, a
// relative link taken from the folder it stands in; false for a loop or a link that
// cannot be read, and for a link of the chain that belongs to another user than this
// process's or root (see OpenFolderToWrite), whose path is then in foreign.
bool FollowLink(const std::string& path, std::string& target, std::string& foreign);

// Reads exactly size bytes at offset; fails on an error or a file that ends before.
Status ReadAt(const File& file, std::uint64_t offset, char* into, std::size_t size);

// Gives a file that is to replace another one what guarded that one (its owner and
// group as far as this process may, its permissions or attributes).
void KeepAccess(const File& file, const Access& from);

// Copies the first bytes of from (from its start) to to, at to's position.
Status CopyStart(const File& from, const File& to, std::uint64_t bytes);

// Puts a file of FileMaker in place of whatever stands at name in folder, in one step.
// The file keeps what guards it: give it the earlier file's (KeepAccess) first. The
// file that stood there must not be held open by this process: Windows refuses to
// replace an open file, and a FUSE file system keeps it under a hidden name of its own
// until it is closed. On failure the file stays unpublished, for FileMaker::Discard.
Status PublishReplacing(const Folder& folder, Unpublished& file, const std::string& name);

// Opens the plain file name in folder for writing over its contents (emptied first
// when truncate is set): the way left for a file whose folder takes no new file.
File OpenForRewrite(const Folder& folder, const std::string& name, bool truncate, Status& error);

// Cuts or extends the file to size bytes.
Status SetSize(const File& file, std::uint64_t size);

// Moves the file's position to offset, where the next write goes.
Status SeekTo(const File& file, std::uint64_t offset);

} // namespace vernisel::fs
