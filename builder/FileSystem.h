#pragma once

#include "builder/Progress.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

// The builder's one door to the operating system's files: descriptors, whole writes,
// the copy of a file's bytes, new and temporary files, and putting a finished file in
// place. The rest of the builder says what it wants through these functions and makes
// no system call of its own; builder/posix/FileSystem.cpp is the implementation for
// Linux, and another system gets its own file beside it.
//
// Functions that fail return false (or an empty Fd) and leave the system's error
// number in errno, so that the caller can say why.
namespace vernisel::fs {

// Owns an open descriptor and closes it when it goes out of scope.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes now and tells whether the close succeeded: a late write error of the file
    // system shows up here.
    bool Close();

private:
    void Reset();
    int fd_ = -1;
};

// Writes all of data, riding out short writes and interruptions. A write that makes no
// progress counts as a full disk (ENOSPC).
bool WriteAll(int fd, std::string_view data);

// Creates a folder; an existing one is left as it is.
bool MakeFolder(const std::string& path);

// A folder held open so that files are named relative to it, without walking the whole
// path for each one. Where the folder may be searched but not read, the Fd serves for
// naming only: listing and syncing it then fail.
Fd OpenFolder(const std::string& path);

// Calls found with the name of every entry of folder ("." and ".." left out); false
// when the folder cannot be listed.
bool ListNames(const Fd& folder, const std::function<void(std::string_view)>& found);

// Makes the folder's entries (names created, renamed or removed in it) durable.
bool SyncFolder(const Fd& folder);

// Makes durable the name a file was just given in folder, where SyncFolder may not
// reach the disk (a FUSE daemon may ignore a folder's sync): syncs the file itself,
// which on the journalled file systems beneath (ext4, XFS) commits its name and every
// change made before it. Does nothing where SyncFileSystem does its work.
bool SyncName(const Fd& folder, const std::string& name);

// Writes everything the file system holding folder has in memory to the disk and
// waits for it: one round for any number of files. Only where that is known to reach
// the disk itself (local file systems the kernel writes out on its own); elsewhere (FUSE,
// network and unknown file systems) it does nothing and fails with EOPNOTSUPP, and each
// file must be made durable with SyncData.
bool SyncFileSystem(const Fd& folder);

// Writes the file's data to the disk and waits for it.
bool SyncData(int fd);

// Asks the system to start writing the file's data to the disk now, without waiting,
// so that a later sync finds little left to do.
void StartWriteBack(int fd);

// The bytes this process may still write on the file system that holds folder (what
// statvfs calls available: a root-only reserve left out); false when it cannot be told.
// The import's room check asks it before copying.
bool FreeBytes(const std::string& folder, std::uint64_t& bytes);

// How many descriptors this process may hold open at once; raises its own soft limit
// towards the hard one (up to want) first, as far as the system allows.
std::size_t OpenFileLimit(std::size_t want);

// How many descriptors this process holds open now; 0 when it cannot tell.
std::size_t OpenFilesInUse();

// Whether a call failed because this process or the system has no descriptor left.
bool OutOfDescriptors(int error);

// Whether folder holds an entry of that name (of any kind; a symlink is not followed).
bool Exists(const Fd& folder, const std::string& name);

// A file to copy from, opened for reading. fd is empty when the entry cannot be opened
// or is not a plain file; error then says why (EINVAL for an entry that is not a plain
// file).
struct Source {
    Fd fd;
    std::uint64_t size = 0; // when it was opened
    int error = 0;
};

// Opens name in folder without blocking on a FIFO or device put in its place, and asks
// the system to start reading its data in the background.
Source OpenSource(const Fd& folder, const std::string& name);

// What the file system says of an open file, enough to tell whether it changed.
struct FileState {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t accessSeconds = 0;
    std::int64_t accessNanoseconds = 0;
    std::int64_t modifySeconds = 0;
    std::int64_t modifyNanoseconds = 0;
    std::int64_t changeSeconds = 0;
    std::int64_t changeNanoseconds = 0;
};
bool StateOf(int fd, FileState& state);

// Whether some process holds the file open for writing (a writable memory map
// included): None, Some, or Unknown where this cannot be told (a file of another owner,
// or a FUSE or network file system, whose writers elsewhere this system does not see).
enum class Writers { None, Some, Unknown };
Writers OpenForWriting(int fd);

// Whether the file is the same, with the same size and contents as far as the file
// system can tell: same file, size, modification and change time (access time aside).
bool Unchanged(const FileState& before, const FileState& after);

// Gives the file at fd the access and modification time of from.
bool KeepTimes(int fd, const FileState& from);

// Puts both files back to their start and empties out, to copy in again from scratch.
bool Restart(int in, int out);

// Creates name in folder for writing, failing when anything of that name exists;
// mode 0666 less the umask.
Fd CreateNew(const Fd& folder, const std::string& name);
Fd CreateNew(const std::string& path);

// Removes name from folder, or the file at path; failures are ignored.
void Remove(const Fd& folder, const std::string& name);
void Remove(const std::string& path);

// Creates a hidden file ".vernisel-<random>.tmp" in the folder of path (the part up to
// its last "/"); temp receives its path.
Fd CreateTemporaryBeside(const std::string& path, std::string& temp);

// Puts the file at from in place of the file at to, in one step.
bool Replace(const std::string& from, const std::string& to);

// A file being made in a folder that shows under a name only once it is published.
// Made unnamed where the file system allows (O_TMPFILE), and otherwise as a hidden
// ".vernisel-<random>.tmp" locked (flock) for as long as it lives, so that
// RemoveStaleTemporaries can tell a leftover of a killed run from the file of a run
// still at work.
struct Unpublished {
    Fd fd;
    std::string temp; // the hidden name, or empty for an unnamed file
};

enum class PublishResult { Published, NameTaken, Failed };

// Makes files in one folder and publishes them under their names, never replacing a
// file that is already there; remembers what the folder's file system supports.
class FileMaker {
public:
    explicit FileMaker(const Fd& folder);

    // A new empty file, open for reading and writing, readable and writable by its
    // owner only while it is being made: a cleaner of another run can always open a
    // leftover to take its lock.
    bool Create(Unpublished& file);
    // Gives the file the mode of a new file (0666 less the umask), then its name,
    // unless something of that name exists (NameTaken). On anything but Published the
    // file stays unpublished, for Discard.
    PublishResult Publish(Unpublished& file, const std::string& name);
    // Closes the file and removes what it had written.
    void Discard(Unpublished& file);

private:
    bool CreateNamed(Unpublished& file);

    const Fd& folder_;
    unsigned newMode_;
    bool unnamed_;
    bool noReplaceRename_ = true;
    bool emptyPathLink_ = true; // linkat(AT_EMPTY_PATH) allowed, until it is refused
};

// Whether name is that of a hidden temporary file the builder makes.
bool IsTemporaryName(std::string_view name);

// Removes the hidden temporary file name from folder if a killed run left it there:
// when its lock can be taken, so never the file of a run still at work.
void RemoveIfStale(const Fd& folder, const std::string& name);

// How a copy ended. On Failed, error is the system's error number and reading tells
// whether it came from reading the source (otherwise from writing the copy).
struct CopyResult {
    enum class End { Done, Stopped, Failed };
    End end = End::Done;
    int error = 0;
    bool reading = false;
    std::uint64_t bytes = 0; // copied
};

// Copies file contents, in the kernel where the file systems allow it (copy_file_range,
// then sendfile, then read and write), and remembers for the rest of its life that a
// faster way is not available here. One per import.
class Copier {
public:
    Copier();
    ~Copier();
    Copier(const Copier&) = delete;
    Copier& operator=(const Copier&) = delete;

    // Reads the first bytes of in and of out again, from their start, and tells whether
    // they are the same. A copy made while a writer was at work on in holds parts of
    // two versions, which in, read again once the copy is done, no longer matches;
    // the second read mostly finds both files in memory. False on a difference (errno
    // 0) or a read error (errno says which).
    bool Same(int in, int out, std::uint64_t bytes);

    // Copies size bytes from in (read from its position) to out; size is the size the
    // caller found just before. A file that gives less (a virtual one) is copied to its
    // end, and one that reports no size is read to its end, since some virtual files
    // do. Works in slices of 8 MiB so that the observer hears of progress (Copied) and
    // may stop a large copy between slices (StopRequested).
    CopyResult Copy(int in, int out, std::uint64_t size, WorkObserver& observer);

private:
    enum class Method { CopyFileRange, Sendfile, ReadWrite };
    CopyResult ReadWrite(int in, int out, WorkObserver& observer);

    Method method_ = Method::CopyFileRange;
    std::unique_ptr<char[]> buffer_;
    std::unique_ptr<char[]> second_; // Same's other buffer
};

// --- Text files: what stands at a name, and putting a new file in its place -----------

// What stands at a name in a folder that a text file is about to be written to.
struct Existing {
    enum class Kind {
        Absent, // nothing of that name
        File,   // a plain file
        Link,   // a symlink (not followed)
        Folder,
        Other,  // a FIFO, socket or device
        Unknown // could not be looked at; error says why
    };
    Kind kind = Kind::Absent;
    Fd fd; // the plain file, open for reading; empty when it may not be read
    std::uint64_t size = 0;
    unsigned mode = 0; // permission bits
    unsigned owner = 0;
    unsigned group = 0;
    // Whether this process may write the file: its permission bits give the running user
    // write permission, and for root at least one write bit is set (a file nobody may
    // write is read-only for root too).
    bool writable = false;
    int error = 0;
};

// Looks at name in folder without following a symlink there and without blocking on a
// FIFO put there.
Existing LookAt(const Fd& folder, const std::string& name);

// The path of the file that the symlink at path leads to, through a chain of links, a
// relative link taken from the folder it stands in; false for a loop or a link that
// cannot be read.
bool FollowLink(const std::string& path, std::string& target);

// Asks the system to start reading the whole file in the background.
void StartReading(int fd);

// Reads exactly size bytes at offset; false on an error or a file that ends before.
bool ReadAt(int fd, std::uint64_t offset, char* into, std::size_t size);

// Gives a file that is to replace another one that file's owner and group (as far as
// this process may) and its permission bits.
void TakeOwnerAndMode(int fd, const Existing& from);

// Copies the first bytes of from (from its start) to to, at to's position.
bool CopyStart(int from, int to, std::uint64_t bytes);

// Puts a file of FileMaker in place of whatever stands at name in folder, in one step:
// an unnamed file first gets a hidden name, locked, as FileMaker's named files have.
// The file keeps its mode: give it the earlier file's (TakeOwnerAndMode) first.
// On failure the file stays unpublished, for FileMaker::Discard.
bool PublishReplacing(const Fd& folder, Unpublished& file, const std::string& name);

// Opens the plain file name in folder for writing over its contents (emptied first
// when truncate is set): the way left for a file whose folder takes no new file.
Fd OpenForRewrite(const Fd& folder, const std::string& name, bool truncate);

// Cuts or extends the file to size bytes.
bool SetSize(int fd, std::uint64_t size);

// Moves the file's position to offset, where the next write goes.
bool SeekTo(int fd, std::uint64_t offset);

// Removes the hidden temporary files that killed runs left in folder; those of a run
// at work (locked) stay.
void RemoveStaleTemporaries(const Fd& folder);

} // namespace vernisel::fs
