#include "builder/ImageImport.h"

#include "builder/Paths.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <memory>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vernisel {

namespace {

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    // Closes now and tells whether the close succeeded (a late write error of the
    // file system shows up here).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

enum class Method { CopyFileRange, Sendfile, ReadWrite };

bool FallBack(int error) {
    return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
}

// How a copy ended: done, stopped on request, or failed for a reason.
enum class CopyEnd { Done, Stopped, Failed };

CopyFailure WriteFailure(int error) {
    return error == ENOSPC || error == EDQUOT ? CopyFailure::DiskFull : CopyFailure::WriteFailed;
}

// Copies the source from in to out, in the kernel where the file systems allow it, in
// slices so that the observer hears of progress and may stop a large copy. size is the
// size when the source was opened. method remembers for the rest of the import that a
// faster way is not available here.
CopyEnd CopyData(int in, int out, off_t size, Method& method, std::unique_ptr<char[]>& buffer,
                 WorkObserver& observer, CopyFailure& failure) {
    constexpr std::size_t kBufferSize = std::size_t{128} << 10;
    constexpr std::size_t kSlice = std::size_t{8} << 20;
    off_t done = 0;
    // An empty regular file may still have contents (some virtual files report no
    // size): only reading to the end tells.
    Method use = size == 0 ? Method::ReadWrite : method;
    while (use != Method::ReadWrite && done < size) {
        if (observer.StopRequested())
            return CopyEnd::Stopped;
        const auto want = std::min(static_cast<std::size_t>(size - done), kSlice);
        const ssize_t n = use == Method::CopyFileRange
                              ? ::copy_file_range(in, nullptr, out, nullptr, want, 0)
                              : ::sendfile(out, in, nullptr, want);
        if (n > 0) {
            done += n;
            observer.Copied(static_cast<std::uint64_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && FallBack(errno)) {
            // Both calls work on the file positions, so the next way picks up here.
            use = use == Method::CopyFileRange ? Method::Sendfile : Method::ReadWrite;
            method = use;
        } else if (n == 0 && done == 0) {
            use = Method::ReadWrite; // a virtual file that reports a size it does not give
        } else if (n == 0) {
            return CopyEnd::Done; // the file shrank since it was opened: its end is reached
        } else {
            failure = errno == EIO ? CopyFailure::Unreadable : WriteFailure(errno);
            return CopyEnd::Failed;
        }
    }
    if (use != Method::ReadWrite)
        return CopyEnd::Done;

    if (!buffer)
        buffer = std::make_unique<char[]>(kBufferSize);
    for (std::size_t sinceCheck = 0;;) {
        if (sinceCheck >= kSlice) {
            if (observer.StopRequested())
                return CopyEnd::Stopped;
            sinceCheck = 0;
        }
        const ssize_t n = ::read(in, buffer.get(), kBufferSize);
        if (n == 0)
            return CopyEnd::Done;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failure = CopyFailure::Unreadable;
            return CopyEnd::Failed;
        }
        for (ssize_t written = 0; written < n;) {
            const ssize_t w =
                ::write(out, buffer.get() + written, static_cast<std::size_t>(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                failure = WriteFailure(w < 0 ? errno : ENOSPC);
                return CopyEnd::Failed;
            }
            written += w;
        }
        sinceCheck += static_cast<std::size_t>(n);
        observer.Copied(static_cast<std::uint64_t>(n));
    }
}

// A listed source file opened for reading, with its size then; fd is closed when the
// file is not a regular one or cannot be opened.
struct Source {
    Fd fd;
    off_t size = 0;
    int error = 0; // why it could not be opened
};

Source OpenSource(int folder, const std::string& name) {
    Source source;
    // Non-blocking, so that a FIFO or device put in place of a listed file cannot
    // stall the open; only regular files are read.
    source.fd = Fd(::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (source.fd.get() < 0) {
        source.error = errno;
        return source;
    }
    struct stat st {};
    // A regular file ignores O_NONBLOCK on most file systems, but not all.
    if (::fstat(source.fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(source.fd.get(), F_SETFL, 0) != 0) {
        source.fd = Fd();
        source.error = EINVAL;
        return source;
    }
    source.size = st.st_size;
    // Starts reading the file in the background; see kReadAhead.
    ::posix_fadvise(source.fd.get(), 0, 0, POSIX_FADV_WILLNEED);
    return source;
}

// How many listed files are opened ahead of the one being copied. Read one after
// another, a folder of photographs that is not in memory yet costs a full wait on the
// disk per file; with the next files already asked for, the disk serves several at
// once, and the copy of each finds its data in memory.
constexpr std::size_t kReadAhead = 16;

} // namespace

std::string_view DescribeFailure(CopyFailure reason) {
    switch (reason) {
    case CopyFailure::Unreadable:
        return "файл не читается";
    case CopyFailure::Vanished:
        return "файл исчез из папки";
    case CopyFailure::Changed:
        return "файл менялся во время копирования";
    case CopyFailure::DiskFull:
        return "на диске коллекции нет места";
    case CopyFailure::NoRoomForName:
        return "не удалось создать файл в папке изображений";
    case CopyFailure::WriteFailed:
        break;
    }
    return "ошибка записи копии";
}

ImportReport ImportImages(const std::string& source, const std::string& dest,
                          const std::vector<std::string>& files, WorkObserver* observer) {
    WorkObserver quiet;
    WorkObserver& watch = observer ? *observer : quiet;
    ImportReport report;
    const auto fail = [&](std::size_t i, CopyFailure reason) {
        report.failed.push_back({files[i], static_cast<std::int32_t>(i + 1), reason});
    };

    // Failures are ignored: an existing folder is reused, and a missing one only
    // means that no copy below succeeds.
    ::mkdir(CollectionFolderPath(dest).c_str(), 0777);
    const std::string imagesFolder = ImagesFolderPath(dest);
    ::mkdir(imagesFolder.c_str(), 0777);

    watch.Begin(files.size(), 0);
    // Opening each file relative to its folder names the same files as the full
    // forms S/F and D/wwws/images/k.jpg, without walking the whole path each time.
    const Fd sourceDir(::open(SourcePath(source, "").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const Fd imagesDir(::open(imagesFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (sourceDir.get() < 0 || imagesDir.get() < 0) {
        const CopyFailure reason =
            sourceDir.get() < 0 ? CopyFailure::Vanished : CopyFailure::NoRoomForName;
        for (std::size_t i = 0; i < files.size(); ++i)
            fail(i, reason);
        return report;
    }

    Method method = Method::CopyFileRange;
    std::unique_ptr<char[]> buffer;
    char target[32];
    std::array<Source, kReadAhead> ahead;
    for (std::size_t i = 0; i < files.size() && i < kReadAhead; ++i)
        ahead[i] = OpenSource(sourceDir.get(), files[i]);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (watch.StopRequested()) {
            report.cancelled = true;
            break;
        }
        watch.BeginItem(i, files[i]);
        Source& slot = ahead[i % kReadAhead];
        const Fd in = std::move(slot.fd);
        const off_t size = slot.size;
        const int openError = slot.error;
        if (i + kReadAhead < files.size())
            slot = OpenSource(sourceDir.get(), files[i + kReadAhead]);

        char* end = std::to_chars(target, target + sizeof target - 5, i + 1).ptr;
        std::char_traits<char>::copy(end, ".jpg", 5);
        if (in.get() < 0) {
            // An image already there is never touched, whatever its source does now.
            struct stat st {};
            if (::fstatat(imagesDir.get(), target, &st, AT_SYMLINK_NOFOLLOW) == 0)
                ++report.skipped;
            else
                fail(i, openError == ENOENT ? CopyFailure::Vanished : CopyFailure::Unreadable);
            watch.EndItem(i);
            continue;
        }
        // O_EXCL: an image that an earlier import put there is never touched.
        Fd out(::openat(imagesDir.get(), target, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (out.get() < 0) {
            if (errno == EEXIST)
                ++report.skipped;
            else
                fail(i, errno == ENOSPC || errno == EDQUOT ? CopyFailure::DiskFull
                                                           : CopyFailure::NoRoomForName);
            watch.EndItem(i);
            continue;
        }
        CopyFailure failure = CopyFailure::WriteFailed;
        const CopyEnd copied = CopyData(in.get(), out.get(), size, method, buffer, watch, failure);
        const bool closed = out.Close();
        const int closeError = errno;
        // A copy that fails part-way must not leave a truncated image that a
        // later import would then keep.
        if (!closed || copied != CopyEnd::Done)
            ::unlinkat(imagesDir.get(), target, 0);
        if (copied == CopyEnd::Stopped) {
            report.cancelled = true;
            break;
        }
        if (copied == CopyEnd::Failed)
            fail(i, failure);
        else if (!closed)
            fail(i, WriteFailure(closeError));
        else
            ++report.copied;
        watch.EndItem(i);
    }
    return report;
}

} // namespace vernisel
