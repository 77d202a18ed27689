// Copying file contents on Linux: in the kernel where the file systems allow it.
#include "builder/FileSystemParts.h"
#include "builder/posix/Posix.h"

#include <algorithm>
#include <sys/sendfile.h>
#include <unistd.h>

namespace vernisel::fs {

using posix::FallBack;
using posix::Fd;
using posix::LastFailure;

const std::size_t Copier::kBufferSize = posix::kBufferSize;

Copier::Copier() = default;
Copier::~Copier() = default;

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

Status ReadSome(const File& file, char* into, std::size_t size, std::size_t& got) {
    for (;;) {
        const ssize_t n = ::read(Fd(file), into, size);
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return {};
        }
        if (errno != EINTR)
            return LastFailure();
    }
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
