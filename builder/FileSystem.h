#pragma once

#include "builder/Progress.h"

#include <cstdint>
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
// path for each one.
Fd OpenFolder(const std::string& path);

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

// How a copy ended. On Failed, error is the system's error number and reading tells
// whether it came from reading the source (otherwise from writing the copy).
struct CopyResult {
    enum class End { Done, Stopped, Failed };
    End end = End::Done;
    int error = 0;
    bool reading = false;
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

    // Copies from in (read from its position) to out, expecting size bytes. Works in
    // slices of 8 MiB so that the observer hears of progress (Copied) and may stop a
    // large copy between slices (StopRequested).
    CopyResult Copy(int in, int out, std::uint64_t size, WorkObserver& observer);

private:
    enum class Method { CopyFileRange, Sendfile, ReadWrite };
    CopyResult ReadWrite(int in, int out, WorkObserver& observer);

    Method method_ = Method::CopyFileRange;
    std::unique_ptr<char[]> buffer_;
};

} // namespace vernisel::fs
