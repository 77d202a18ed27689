// Copying file contents on Linux: in the kernel where the file systems allow it.
#include "builder/FileSystemParts.h"
#include "builder/posix/Posix.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/sendfile.h>
#include <unistd.h>

namespace vernisel::fs {

using posix::FallBack;
using posix::Fd;
using posix::LastFailure;

const std::size_t Copier::kBufferSize = posix::kBufferSize;

Copier::Copier() = default;

Copier::~Copier() {
    if (watcher_ != File::kNone)
        ::close(static_cast<int>(watcher_));
}

namespace {

// The path by which the system names the open file itself, whatever its name now.
std::string SelfPath(const File& file) {
    char text[32];
    std::snprintf(text, sizeof text, "/proc/self/fd/%d", Fd(file));
    return text;
}

// Reads every event the watcher holds; true when one is of the watch.
bool Drain(int watcher, int watch) {
    alignas(inotify_event) char events[4096];
    bool seen = false;
    for (;;) {
        const ssize_t n = ::read(watcher, events, sizeof events);
        if (n <= 0)
            return seen || (n < 0 && errno != EAGAIN && errno != EINTR);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            // A full queue loses events: taken for a write.
            seen = seen || event->wd == watch || (event->mask & IN_Q_OVERFLOW) != 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace

void Copier::Watch(const File& in) {
    if (watcher_ == File::kNone) {
        const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watcher < 0)
            return;
        watcher_ = watcher;
    }
    const int watcher = static_cast<int>(watcher_);
    if (watched_ != File::kNone)
        ::inotify_rm_watch(watcher, static_cast<int>(watched_));
    // The file itself through its descriptor: a watch on its inode, whatever its name.
    const int watch =
        ::inotify_add_watch(watcher, SelfPath(in).c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB);
    watched_ = watch < 0 ? File::kNone : watch;
    Drain(watcher, -1); // what came before belongs to no copy
}

bool Copier::Written() {
    if (watched_ == File::kNone)
        return false;
    return Drain(static_cast<int>(watcher_), static_cast<int>(watched_));
}

File OpenUncached(const File& file) {
    if (posix::LocalFileSystem(Fd(file)))
        return File();
    // A new open of the file (FUSE drops its cached pages on an open unless the daemon
    // keeps them), then whatever is still cached dropped.
    File fresh = posix::Adopt(::open(SelfPath(file).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fresh)
        ::posix_fadvise(Fd(fresh), 0, 0, POSIX_FADV_DONTNEED);
    return fresh;
}

CopyResult Copier::Copy(const File& in, const File& out, std::uint64_t size,
                        WorkObserver& observer) {
    // An empty regular file may still have contents (some virtual files report no
    // size): only reading to the end tells.
    Method use = size == 0 ? Method::ReadWrite : method_;
    std::uint64_t done = 0;
    while (use != Method::ReadWrite && done < size) {
        if (observer.StopRequested())
            return {CopyResult::End::Stopped, {}, false, done};
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(size - done, kCopySlice));
        const ssize_t n = use == Method::InSystem
                              ? ::copy_file_range(Fd(in), nullptr, Fd(out), nullptr, want, 0)
                              : ::sendfile(Fd(out), Fd(in), nullptr, want);
        if (n > 0) {
            done += static_cast<std::uint64_t>(n);
            observer.Copied(static_cast<std::uint64_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && FallBack(errno)) {
            // Both calls work on the file positions, so the next way picks up here.
            use = use == Method::InSystem ? Method::InSystemStream : Method::ReadWrite;
            method_ = use;
        } else if (n == 0 && done == 0) {
            use = Method::ReadWrite; // a virtual file that reports a size it does not give
        } else if (n == 0) {
            return {CopyResult::End::Done, {}, false, done}; // a file that gives less
        } else {
            const int error = errno;
            return {CopyResult::End::Failed, posix::Failure(error), error == EIO, done};
        }
    }
    if (use != Method::ReadWrite)
        return {CopyResult::End::Done, {}, false, done};
    CopyResult result = ReadWrite(in, out, observer);
    result.bytes += done;
    return result;
}

Status CopyStart(const File& from, const File& to, std::uint64_t bytes) {
    off_t at = 0;
    while (static_cast<std::uint64_t>(at) < bytes) {
        const ssize_t n =
            ::copy_file_range(Fd(from), &at, Fd(to), nullptr,
                              static_cast<std::size_t>(bytes - static_cast<std::uint64_t>(at)), 0);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        if (n == 0)
            return Status(ErrorKind::Changed, 0); // shorter than it was a moment ago
        if (!FallBack(errno))
            return LastFailure();
        // Read and write what the kernel would not copy.
        return CopyThroughMemory(from, to, static_cast<std::uint64_t>(at), bytes);
    }
    return {};
}

} // namespace vernisel::fs
