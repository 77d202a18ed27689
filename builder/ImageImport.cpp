#include "builder/ImageImport.h"

#include "builder/Paths.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <memory>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vernisel {

namespace {

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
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

// Copies size bytes (the size when the source was opened) from in to out, in the
// kernel where the file systems allow it. method remembers for the rest of the
// import that a faster way is not available here.
bool CopyData(int in, int out, off_t size, Method& method, std::unique_ptr<char[]>& buffer) {
    constexpr std::size_t kBufferSize = std::size_t{128} << 10;
    off_t done = 0;
    // An empty regular file may still have contents (some virtual files report no
    // size): only reading to the end tells.
    Method use = size == 0 ? Method::ReadWrite : method;
    while (use != Method::ReadWrite && done < size) {
        const auto want = static_cast<std::size_t>(size - done);
        const ssize_t n = use == Method::CopyFileRange
                              ? ::copy_file_range(in, nullptr, out, nullptr, want, 0)
                              : ::sendfile(out, in, nullptr, want);
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && FallBack(errno)) {
            // Both calls work on the file positions, so the next way picks up here.
            use = use == Method::CopyFileRange ? Method::Sendfile : Method::ReadWrite;
            method = use;
        } else if (n == 0 && done == 0) {
            use = Method::ReadWrite; // a virtual file that reports a size it does not give
        } else {
            return n == 0; // the file shrank since it was opened: its end is reached
        }
    }
    if (use != Method::ReadWrite)
        return true;

    if (!buffer)
        buffer = std::make_unique<char[]>(kBufferSize);
    for (;;) {
        const ssize_t n = ::read(in, buffer.get(), kBufferSize);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t written = 0; written < n;) {
            const ssize_t w =
                ::write(out, buffer.get() + written, static_cast<std::size_t>(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            written += w;
        }
    }
}

} // namespace

void ImportImages(const std::string& source, const std::string& dest,
                  const std::vector<std::string>& files) {
    // Failures are ignored: an existing folder is reused, and a missing one only
    // means that no copy below succeeds.
    ::mkdir(CollectionFolderPath(dest).c_str(), 0777);
    const std::string imagesFolder = ImagesFolderPath(dest);
    ::mkdir(imagesFolder.c_str(), 0777);

    // Opening each file relative to its folder names the same files as the full
    // forms S/F and D/wwws/images/k.jpg, without walking the whole path each time.
    const Fd sourceDir(::open(SourcePath(source, "").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const Fd imagesDir(::open(imagesFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (sourceDir.get() < 0 || imagesDir.get() < 0)
        return;

    Method method = Method::CopyFileRange;
    std::unique_ptr<char[]> buffer;
    char target[32];
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Non-blocking, so that a FIFO or device put in place of a listed file
        // cannot stall the open; only regular files are read.
        Fd in(::openat(sourceDir.get(), files[i].c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (in.get() < 0)
            continue;
        struct stat st {};
        if (::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // A regular file ignores O_NONBLOCK on most file systems, but not all.
        if (::fcntl(in.get(), F_SETFL, 0) != 0)
            continue;

        char* end = std::to_chars(target, target + sizeof target - 5, i + 1).ptr;
        std::char_traits<char>::copy(end, ".jpg", 5);
        // O_EXCL: an image that an earlier import put there is never touched.
        Fd out(::openat(imagesDir.get(), target, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (out.get() < 0)
            continue;
        const bool copied = CopyData(in.get(), out.get(), st.st_size, method, buffer);
        // A copy that fails part-way must not leave a truncated image that a
        // later import would then keep.
        if (!out.Close() || !copied)
            ::unlinkat(imagesDir.get(), target, 0);
    }
}

} // namespace vernisel
