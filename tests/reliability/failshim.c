/* A fault shim for LD_PRELOAD: makes writes to chosen files fail the way a full or
 * failing disk does, so that the tests can watch what the builder leaves on disk.
 *
 * Configured by the environment of the process it is preloaded into:
 *   FAILSHIM_PATH_SUBSTR   only descriptors whose path (as /proc/self/fd shows it)
 *                          contains this text are touched; unset: nothing is touched
 *   FAILSHIM_AFTER_BYTES   bytes that may still be written to matching files, summed
 *                          over all of them, like the free room of a disk; a write
 *                          that crosses the limit is cut short at it and the next
 *                          one fails (default: unlimited)
 *   FAILSHIM_ERRNO         the error of a failed write: ENOSPC (default), EIO, EDQUOT
 *                          or a number
 *   FAILSHIM_CLOSE_ERRNO   when set, close() of a matching descriptor closes it and
 *                          then reports this error, as NFS does for a write that
 *                          failed after it was accepted
 *   FAILSHIM_NOSYS         comma-separated calls among copy_file_range and sendfile
 *                          that report ENOSYS on matching descriptors, to drive the
 *                          caller down its slower copy paths
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

typedef ssize_t (*write_fn)(int, const void*, size_t);
typedef ssize_t (*writev_fn)(int, const struct iovec*, int);
typedef ssize_t (*pwrite_fn)(int, const void*, size_t, off_t);
typedef ssize_t (*pwritev_fn)(int, const struct iovec*, int, off_t);
typedef ssize_t (*sendfile_fn)(int, int, off_t*, size_t);
typedef ssize_t (*copy_file_range_fn)(int, loff_t*, int, loff_t*, size_t, unsigned int);
typedef int (*close_fn)(int);

static const char* path_substr;
static long long budget = -1; /* bytes left; -1: unlimited */
static int write_errno = ENOSPC;
static int close_errno;
static int nosys_copy_file_range;
static int nosys_sendfile;
static atomic_int configured;

static int parse_errno(const char* text, int fallback) {
    if (text == NULL || *text == '\0')
        return fallback;
    if (strcmp(text, "ENOSPC") == 0)
        return ENOSPC;
    if (strcmp(text, "EIO") == 0)
        return EIO;
    if (strcmp(text, "EDQUOT") == 0)
        return EDQUOT;
    return atoi(text);
}

static void configure(void) {
    if (atomic_load(&configured))
        return;
    path_substr = getenv("FAILSHIM_PATH_SUBSTR");
    const char* after = getenv("FAILSHIM_AFTER_BYTES");
    if (after != NULL && *after != '\0')
        budget = atoll(after);
    write_errno = parse_errno(getenv("FAILSHIM_ERRNO"), ENOSPC);
    close_errno = parse_errno(getenv("FAILSHIM_CLOSE_ERRNO"), 0);
    const char* nosys = getenv("FAILSHIM_NOSYS");
    if (nosys != NULL) {
        nosys_copy_file_range = strstr(nosys, "copy_file_range") != NULL;
        nosys_sendfile = strstr(nosys, "sendfile") != NULL;
    }
    atomic_store(&configured, 1);
}

static void* next_symbol(const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    if (symbol == NULL) {
        static const char message[] = "failshim: symbol not found\n";
        (void)syscall(SYS_write, 2, message, sizeof message - 1);
        abort();
    }
    return symbol;
}

/* Copied through memcpy: ISO C has no cast from an object pointer to a function one. */
#define NEXT(type, name)                                                                           \
    static type real_##name;                                                                       \
    if (real_##name == NULL) {                                                                     \
        void* symbol_ = next_symbol(#name);                                                        \
        memcpy(&real_##name, &symbol_, sizeof symbol_);                                            \
    }

/* Looked up at each call: descriptors are few in the programs this shim serves, and
 * a lookup by number cannot go stale when a number is reused. */
static int matches(int fd) {
    configure();
    if (path_substr == NULL || *path_substr == '\0' || fd < 0)
        return 0;
    char link[64];
    char target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n < 0)
        return 0;
    target[n] = '\0';
    return strstr(target, path_substr) != NULL;
}

/* How many of want bytes a write to fd may pass on; -1 with errno set when none. */
static ssize_t allowance(int fd, size_t want) {
    if (!matches(fd) || budget < 0)
        return (ssize_t)want;
    if (want == 0)
        return 0;
    if (budget == 0) {
        errno = write_errno;
        return -1;
    }
    return (ssize_t)((long long)want < budget ? (long long)want : budget);
}

static void spend(int fd, ssize_t written) {
    if (written > 0 && budget > 0 && matches(fd))
        budget -= written;
}

ssize_t write(int fd, const void* buf, size_t count) {
    NEXT(write_fn, write);
    const ssize_t allowed = allowance(fd, count);
    if (allowed < 0)
        return -1;
    const ssize_t n = real_write(fd, buf, (size_t)allowed);
    spend(fd, n);
    return n;
}

static size_t iov_total(const struct iovec* iov, int iovcnt) {
    size_t total = 0;
    for (int i = 0; i < iovcnt; ++i)
        total += iov[i].iov_len;
    return total;
}

/* A vector write cut short: as many whole and partial buffers as the room allows. */
static int clip_iov(const struct iovec* iov, int iovcnt, size_t room, struct iovec* out) {
    int used = 0;
    for (int i = 0; i < iovcnt && room > 0 && used < 64; ++i) {
        out[used] = iov[i];
        if (out[used].iov_len > room)
            out[used].iov_len = room;
        room -= out[used].iov_len;
        ++used;
    }
    return used;
}

ssize_t writev(int fd, const struct iovec* iov, int iovcnt) {
    NEXT(writev_fn, writev);
    const size_t total = iov_total(iov, iovcnt);
    const ssize_t allowed = allowance(fd, total);
    if (allowed < 0)
        return -1;
    ssize_t n;
    if ((size_t)allowed == total) {
        n = real_writev(fd, iov, iovcnt);
    } else {
        struct iovec clipped[64];
        n = real_writev(fd, clipped, clip_iov(iov, iovcnt, (size_t)allowed, clipped));
    }
    spend(fd, n);
    return n;
}

static ssize_t do_pwrite(pwrite_fn real, int fd, const void* buf, size_t count, off_t offset) {
    const ssize_t allowed = allowance(fd, count);
    if (allowed < 0)
        return -1;
    const ssize_t n = real(fd, buf, (size_t)allowed, offset);
    spend(fd, n);
    return n;
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
    NEXT(pwrite_fn, pwrite);
    return do_pwrite(real_pwrite, fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off_t offset) {
    NEXT(pwrite_fn, pwrite64);
    return do_pwrite(real_pwrite64, fd, buf, count, offset);
}

static ssize_t do_pwritev(pwritev_fn real, int fd, const struct iovec* iov, int iovcnt,
                          off_t offset) {
    const size_t total = iov_total(iov, iovcnt);
    const ssize_t allowed = allowance(fd, total);
    if (allowed < 0)
        return -1;
    ssize_t n;
    if ((size_t)allowed == total) {
        n = real(fd, iov, iovcnt, offset);
    } else {
        struct iovec clipped[64];
        n = real(fd, clipped, clip_iov(iov, iovcnt, (size_t)allowed, clipped), offset);
    }
    spend(fd, n);
    return n;
}

ssize_t pwritev(int fd, const struct iovec* iov, int iovcnt, off_t offset) {
    NEXT(pwritev_fn, pwritev);
    return do_pwritev(real_pwritev, fd, iov, iovcnt, offset);
}

ssize_t pwritev64(int fd, const struct iovec* iov, int iovcnt, off_t offset) {
    NEXT(pwritev_fn, pwritev64);
    return do_pwritev(real_pwritev64, fd, iov, iovcnt, offset);
}

static ssize_t do_sendfile(sendfile_fn real, int out_fd, int in_fd, off_t* offset, size_t count) {
    if (nosys_sendfile && matches(out_fd)) {
        errno = ENOSYS;
        return -1;
    }
    const ssize_t allowed = allowance(out_fd, count);
    if (allowed < 0)
        return -1;
    const ssize_t n = real(out_fd, in_fd, offset, (size_t)allowed);
    spend(out_fd, n);
    return n;
}

ssize_t sendfile(int out_fd, int in_fd, off_t* offset, size_t count) {
    NEXT(sendfile_fn, sendfile);
    return do_sendfile(real_sendfile, out_fd, in_fd, offset, count);
}

ssize_t sendfile64(int out_fd, int in_fd, off_t* offset, size_t count) {
    NEXT(sendfile_fn, sendfile64);
    return do_sendfile(real_sendfile64, out_fd, in_fd, offset, count);
}

ssize_t copy_file_range(int fd_in, loff_t* off_in, int fd_out, loff_t* off_out, size_t len,
                        unsigned int flags) {
    NEXT(copy_file_range_fn, copy_file_range);
    if (nosys_copy_file_range && matches(fd_out)) {
        errno = ENOSYS;
        return -1;
    }
    const ssize_t allowed = allowance(fd_out, len);
    if (allowed < 0)
        return -1;
    const ssize_t n = real_copy_file_range(fd_in, off_in, fd_out, off_out, (size_t)allowed, flags);
    spend(fd_out, n);
    return n;
}

int close(int fd) {
    NEXT(close_fn, close);
    configure();
    const int fail = close_errno != 0 && matches(fd);
    const int result = real_close(fd);
    if (result == 0 && fail) {
        errno = close_errno;
        return -1;
    }
    return result;
}
