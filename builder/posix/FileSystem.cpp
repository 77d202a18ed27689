#include "builder/FileSystem.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <random>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vernisel::fs {

namespace {

constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;

// Errors after which the next, plainer way of copying may still work.
bool FallBack(int error) {
    return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
}

constexpr std::size_t kBufferSize = std::size_t{128} << 10;
constexpr std::size_t kSlice = std::size_t{8} << 20;

} // namespace

void Fd::Reset() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool Fd::Close() {
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ENOSPC;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool MakeFolder(const std::string& path) {
    return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

Fd OpenFolder(const std::string& path) {
    return Fd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

bool Exists(const Fd& folder, const std::string& name) {
    struct stat st {};
    return ::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

Source OpenSource(const Fd& folder, const std::string& name) {
    Source source;
    // Non-blocking, so that a FIFO or device put in place of a listed file cannot
    // stall the open; only regular files are read.
    source.fd = Fd(::openat(folder.get(), name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!source.fd) {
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
    source.size = static_cast<std::uint64_t>(st.st_size);
    ::posix_fadvise(source.fd.get(), 0, 0, POSIX_FADV_WILLNEED);
    return source;
}

Fd CreateNew(const Fd& folder, const std::string& name) {
    return Fd(::openat(folder.get(), name.c_str(), kCreateFlags, 0666));
}

Fd CreateNew(const std::string& path) {
    return Fd(::open(path.c_str(), kCreateFlags, 0666));
}

void Remove(const Fd& folder, const std::string& name) {
    ::unlinkat(folder.get(), name.c_str(), 0);
}

void Remove(const std::string& path) {
    ::unlink(path.c_str());
}

// The name is kept short so that it fits wherever the target's own name fits.
Fd CreateTemporaryBeside(const std::string& path, std::string& temp) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::array<char, 16> hex{};
        const auto r = std::to_chars(hex.data(), hex.data() + hex.size(), random(), 16);
        temp = folder + ".vernisel-" + std::string(hex.data(), r.ptr) + ".tmp";
        Fd fd = CreateNew(temp);
        if (fd || errno != EEXIST)
            return fd;
    }
    return Fd();
}

bool Replace(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

Copier::Copier() = default;
Copier::~Copier() = default;

CopyResult Copier::Copy(int in, int out, std::uint64_t size, WorkObserver& observer) {
    // An empty regular file may still have contents (some virtual files report no
    // size): only reading to the end tells.
    Method use = size == 0 ? Method::ReadWrite : method_;
    std::uint64_t done = 0;
    while (use != Method::ReadWrite && done < size) {
        if (observer.StopRequested())
            return {CopyResult::End::Stopped};
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, kSlice));
        const ssize_t n = use == Method::CopyFileRange
                              ? ::copy_file_range(in, nullptr, out, nullptr, want, 0)
                              : ::sendfile(out, in, nullptr, want);
        if (n > 0) {
            done += static_cast<std::uint64_t>(n);
            observer.Copied(static_cast<std::uint64_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && FallBack(errno)) {
            // Both calls work on the file positions, so the next way picks up here.
            use = use == Method::CopyFileRange ? Method::Sendfile : Method::ReadWrite;
            method_ = use;
        } else if (n == 0 && done == 0) {
            use = Method::ReadWrite; // a virtual file that reports a size it does not give
        } else if (n == 0) {
            return {}; // the file shrank since it was opened: its end is reached
        } else {
            return {CopyResult::End::Failed, errno, errno == EIO};
        }
    }
    if (use != Method::ReadWrite)
        return {};
    return ReadWrite(in, out, observer);
}

CopyResult Copier::ReadWrite(int in, int out, WorkObserver& observer) {
    if (!buffer_)
        buffer_ = std::make_unique<char[]>(kBufferSize);
    for (std::size_t sinceCheck = 0;;) {
        if (sinceCheck >= kSlice) {
            if (observer.StopRequested())
                return {CopyResult::End::Stopped};
            sinceCheck = 0;
        }
        const ssize_t n = ::read(in, buffer_.get(), kBufferSize);
        if (n == 0)
            return {};
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return {CopyResult::End::Failed, errno, true};
        }
        if (!WriteAll(out, {buffer_.get(), static_cast<std::size_t>(n)}))
            return {CopyResult::End::Failed, errno, false};
        sinceCheck += static_cast<std::size_t>(n);
        observer.Copied(static_cast<std::uint64_t>(n));
    }
}

} // namespace vernisel::fs
