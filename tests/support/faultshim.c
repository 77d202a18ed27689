/* The fault shim of the tests, for LD_PRELOAD: makes the file calls of the process it
 * is preloaded into fail, pause or report less, the way a full, failing or slow disk
 * or an odd file system does, so that a test can watch what the program does and
 * leaves on disk. With none of its variables set it changes nothing.
 *
 * Failing writes, closes and syncs:
 *   FAULTSHIM_PATH_SUBSTR   only descriptors whose path (as /proc/self/fd shows it)
 *                           contains this text are touched; unset: nothing is touched
 *   FAULTSHIM_AFTER_BYTES   bytes that may still be written to matching files, summed
 *                           over all of them, like the free room of a disk; a write
 *                           that crosses the limit is cut short at it and the next
 *                           one fails (default: unlimited)
 *   FAULTSHIM_ERRNO         the error of a failed write: ENOSPC (default), EIO, EDQUOT
 *                           or a number
 *   FAULTSHIM_CLOSE_ERRNO   when set, close() of a matching descriptor closes it and
 *                           then reports this error, as NFS does for a write that
 *                           failed after it was accepted
 *   FAULTSHIM_SYNC_ERRNO    when set, fsync() and fdatasync() of a matching descriptor,
 *                           and syncfs() while one is open, report this error, as a
 *                           disk does whose writes failed after they were accepted
 *   FAULTSHIM_SYNC_WHAT     "folders": only the fsync of a matching folder fails (and
 *                           syncfs never); "files": only fsync and fdatasync of a
 *                           matching plain file, and syncfs while one is open; unset:
 *                           both
 *   FAULTSHIM_SOURCE_SUBSTR when set, a descriptor whose path matches is touched only
 *                           once it has received bytes copied from a file whose path
 *                           contains this text (the input of copy_file_range or
 *                           sendfile, or for the write calls the file read last), until
 *                           it is closed: this picks out the copy of one file where the
 *                           copy is written into an unnamed or temporary file
 *   FAULTSHIM_NO_TMPFILE    when set, opening an unnamed file (O_TMPFILE) fails with
 *                           EOPNOTSUPP, as on a file system that has none
 *   FAULTSHIM_NOSYS         comma-separated calls among copy_file_range and sendfile
 *                           that report ENOSYS on descriptors whose path matches, to
 *                           drive the caller down its slower copy paths
 *   FAULTSHIM_EMFILE_SUBSTR openat() of a name containing this text fails with EMFILE,
 *                           as when the process has no descriptor left
 *   FAULTSHIM_EMFILE_LOG    a file that gets, when the process ends normally, the
 *                           number of openat() calls that really failed with EMFILE
 *                           or ENFILE (the process ran out of descriptors)
 *   FAULTSHIM_EXIT_AT       "sync": the first fsync, fdatasync or syncfs ends the
 *                           process (exit code 137) instead of running, as a kill right
 *                           before it would; "foldersync": the first fsync of a folder
 *                           does; "fsync": the first fsync of anything (a name made
 *                           durable through its file, or a folder), fdatasync aside
 *
 * A FUSE file system that renames only plainly and whose daemon fails an unlink:
 *   FAULTSHIM_NO_RENAME_NOREPLACE  when set, renameat2 with RENAME_NOREPLACE fails with
 *                           EINVAL, as through FUSE daemons that do not take the flag
 *   FAULTSHIM_UNLINK_FAILS  the number of times unlinkat of a hidden temporary of the
 *                           program (a name beginning ".vernisel-") fails with EIO
 *                           before such unlinks work again; -1: always
 *
 * A slow disk, so that a file can be changed while it is copied, or a copy watched and
 * stopped in its middle without a file of gigabytes:
 *   FAULTSHIM_SLOW_READ_SUBSTR   reads (read, pread, readv) and kernel copies
 *                           (copy_file_range, sendfile, splice) from descriptors whose
 *                           path contains this text are slowed
 *   FAULTSHIM_SLOW_WRITE_SUBSTR  writes and kernel copies into descriptors whose path
 *                           contains this text are slowed
 *   FAULTSHIM_SLOW_USEC     the pause before each slowed call, in microseconds
 *                           (default 2000); a signal cuts it short
 *   FAULTSHIM_SLOW_CHUNK    the most bytes a slowed call passes (default: as asked)
 *   FAULTSHIM_SLOW_STARTED  a file created when the second slowed call begins, once
 *                           the first piece has passed, for the test to wait on
 *
 * A file system that reports no entry types (some network, FUSE and older ones):
 *   FAULTSHIM_TYPELESS      when set, every entry readdir gives has d_type DT_UNKNOWN,
 *                           so that the reader must ask stat what it is
 */
#define _GNU_SOURCE
#include "ShimCore.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

typedef ssize_t (*write_fn)(int, const void*, size_t);
typedef ssize_t (*writev_fn)(int, const struct iovec*, int);
typedef ssize_t (*pwrite_fn)(int, const void*, size_t, off_t);
typedef ssize_t (*pwritev_fn)(int, const struct iovec*, int, off_t);
typedef ssize_t (*sendfile_fn)(int, int, off_t*, size_t);
typedef ssize_t (*copy_file_range_fn)(int, loff_t*, int, loff_t*, size_t, unsigned int);
typedef int (*close_fn)(int);
typedef ssize_t (*read_fn)(int, void*, size_t);
typedef ssize_t (*pread_fn)(int, void*, size_t, off_t);
typedef ssize_t (*readv_fn)(int, const struct iovec*, int);
typedef ssize_t (*splice_fn)(int, loff_t*, int, loff_t*, size_t, unsigned int);
typedef int (*openat_fn)(int, const char*, int, ...);
typedef int (*sync_fn)(int);
typedef struct dirent* (*readdir_fn)(DIR*);
typedef struct dirent64* (*readdir64_fn)(DIR*);

static const char* path_substr;
static long long budget = -1; /* bytes left; -1: unlimited */
static int write_errno = ENOSPC;
static int close_errno;
static int sync_errno;
static int sync_folders = 1;
static int sync_files = 1;
static int no_tmpfile;
static const char* source_substr;
static int last_read_from_source;
#define MAX_TAINTED 4096
static unsigned char tainted[MAX_TAINTED]; /* received bytes of the chosen source */
static int nosys_copy_file_range;
static int nosys_sendfile;
static const char* slow_read_substr;
static const char* slow_write_substr;
static size_t slow_chunk = (size_t)-1;
static long slow_usec = 2000;
static const char* slow_started;
static atomic_int slow_calls;
static atomic_int configured;
static const char* emfile_substr;
static const char* emfile_log;
static atomic_int emfile_count;
static int exit_at_sync;
static int exit_at_folder_sync;
static int exit_at_fsync;
static int typeless;
static int no_rename_noreplace;
static atomic_int unlink_fails;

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
    path_substr = getenv("FAULTSHIM_PATH_SUBSTR");
    const char* after = getenv("FAULTSHIM_AFTER_BYTES");
    if (after != NULL && *after != '\0')
        budget = atoll(after);
    write_errno = parse_errno(getenv("FAULTSHIM_ERRNO"), ENOSPC);
    close_errno = parse_errno(getenv("FAULTSHIM_CLOSE_ERRNO"), 0);
    sync_errno = parse_errno(getenv("FAULTSHIM_SYNC_ERRNO"), 0);
    const char* sync_what = getenv("FAULTSHIM_SYNC_WHAT");
    if (sync_what != NULL && strcmp(sync_what, "folders") == 0)
        sync_files = 0;
    else if (sync_what != NULL && strcmp(sync_what, "files") == 0)
        sync_folders = 0;
    no_tmpfile = getenv("FAULTSHIM_NO_TMPFILE") != NULL;
    source_substr = getenv("FAULTSHIM_SOURCE_SUBSTR");
    if (source_substr != NULL && *source_substr == '\0')
        source_substr = NULL;
    const char* nosys = getenv("FAULTSHIM_NOSYS");
    if (nosys != NULL) {
        nosys_copy_file_range = strstr(nosys, "copy_file_range") != NULL;
        nosys_sendfile = strstr(nosys, "sendfile") != NULL;
    }
    slow_read_substr = getenv("FAULTSHIM_SLOW_READ_SUBSTR");
    slow_write_substr = getenv("FAULTSHIM_SLOW_WRITE_SUBSTR");
    const char* chunk = getenv("FAULTSHIM_SLOW_CHUNK");
    if (chunk != NULL && atoll(chunk) > 0)
        slow_chunk = (size_t)atoll(chunk);
    const char* usec = getenv("FAULTSHIM_SLOW_USEC");
    if (usec != NULL && *usec != '\0')
        slow_usec = atol(usec);
    slow_started = getenv("FAULTSHIM_SLOW_STARTED");
    emfile_substr = getenv("FAULTSHIM_EMFILE_SUBSTR");
    emfile_log = getenv("FAULTSHIM_EMFILE_LOG");
    if (emfile_substr != NULL && *emfile_substr == '\0')
        emfile_substr = NULL;
    const char* exit_at = getenv("FAULTSHIM_EXIT_AT");
    if (exit_at != NULL) {
        exit_at_sync = strcmp(exit_at, "sync") == 0;
        exit_at_folder_sync = strcmp(exit_at, "foldersync") == 0;
        exit_at_fsync = strcmp(exit_at, "fsync") == 0;
    }
    typeless = getenv("FAULTSHIM_TYPELESS") != NULL;
    no_rename_noreplace = getenv("FAULTSHIM_NO_RENAME_NOREPLACE") != NULL;
    const char* unlinks = getenv("FAULTSHIM_UNLINK_FAILS");
    if (unlinks != NULL && *unlinks != '\0')
        atomic_store(&unlink_fails, atoi(unlinks));
    atomic_store(&configured, 1);
}

/* The real call behind name, found at the first call. */
#define NEXT(type, name)                                                                           \
    static type real_##name;                                                                       \
    if (real_##name == NULL)                                                                       \
        real_##name = (type)shim_next(#name);

static int path_contains(int fd, const char* substr) {
    return shim_fd_path_contains(fd, substr);
}

/* How many of want bytes a call on fd may pass: all of them, or on a slow file one
 * piece after a pause (the second such call announced to the test). substr is the
 * slow text for the direction of the call. */
static size_t slow_down(int fd, size_t want, const char* const* substr) {
    configure();
    if (!path_contains(fd, *substr))
        return want;
    if (slow_started != NULL && atomic_fetch_add(&slow_calls, 1) == 1) {
        const int marker =
            (int)syscall(SYS_openat, AT_FDCWD, slow_started, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (marker >= 0)
            (void)syscall(SYS_close, marker);
    }
    const struct timespec pause = {slow_usec / 1000000, (slow_usec % 1000000) * 1000};
    nanosleep(&pause, NULL);
    return want < slow_chunk ? want : slow_chunk;
}

static size_t slow_read(int fd, size_t want) {
    return slow_down(fd, want, &slow_read_substr);
}

static size_t slow_write(int fd, size_t want) {
    return slow_down(fd, want, &slow_write_substr);
}

/* Whether fd's path matches, whatever was copied into it. */
static int named(int fd) {
    configure();
    return path_contains(fd, path_substr);
}

static int matches(int fd) {
    if (!named(fd))
        return 0;
    return source_substr == NULL || (fd < MAX_TAINTED && tainted[fd]);
}

/* Bytes from the chosen source are about to reach out. */
static void note_copy(int out, int from_source) {
    configure();
    if (source_substr != NULL && from_source && out >= 0 && out < MAX_TAINTED && named(out))
        tainted[out] = 1;
}

static int sync_kind_fails(int fd);

static int any_open_match(void) {
    for (int fd = 0; fd < MAX_TAINTED; ++fd) {
        if ((source_substr == NULL || tainted[fd]) && matches(fd) && sync_kind_fails(fd))
            return 1;
    }
    return 0;
}

ssize_t read(int fd, void* buf, size_t count) {
    NEXT(read_fn, read);
    configure();
    const ssize_t n = real_read(fd, buf, slow_read(fd, count));
    if (source_substr != NULL && n > 0)
        last_read_from_source = path_contains(fd, source_substr);
    return n;
}

/* How many of want bytes a write to fd may pass on; -1 with errno set when none. */
static ssize_t allowance(int fd, size_t want) {
    want = slow_write(fd, want);
    note_copy(fd, last_read_from_source);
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
    if (nosys_sendfile && named(out_fd)) {
        errno = ENOSYS;
        return -1;
    }
    last_read_from_source = path_contains(in_fd, source_substr);
    const ssize_t allowed = allowance(out_fd, count);
    if (allowed < 0)
        return -1;
    const ssize_t n = real(out_fd, in_fd, offset, (size_t)allowed);
    spend(out_fd, n);
    return n;
}

ssize_t sendfile(int out_fd, int in_fd, off_t* offset, size_t count) {
    NEXT(sendfile_fn, sendfile);
    return do_sendfile(real_sendfile, out_fd, in_fd, offset, slow_read(in_fd, count));
}

ssize_t sendfile64(int out_fd, int in_fd, off_t* offset, size_t count) {
    NEXT(sendfile_fn, sendfile64);
    return do_sendfile(real_sendfile64, out_fd, in_fd, offset, slow_read(in_fd, count));
}

ssize_t copy_file_range(int fd_in, loff_t* off_in, int fd_out, loff_t* off_out, size_t len,
                        unsigned int flags) {
    NEXT(copy_file_range_fn, copy_file_range);
    if (nosys_copy_file_range && named(fd_out)) {
        errno = ENOSYS;
        return -1;
    }
    last_read_from_source = path_contains(fd_in, source_substr);
    len = slow_read(fd_in, len);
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
    if (fd >= 0 && fd < MAX_TAINTED)
        tainted[fd] = 0;
    const int result = real_close(fd);
    if (result == 0 && fail) {
        errno = close_errno;
        return -1;
    }
    return result;
}

/* Ends the process where a sync was asked for, when FAULTSHIM_EXIT_AT says so. */
static void exit_if_asked(int fd, int folder_sync_call) {
    if (exit_at_sync || (exit_at_fsync && folder_sync_call))
        _exit(137);
    if (exit_at_folder_sync && folder_sync_call) {
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
            _exit(137);
    }
}

/* Whether a sync of fd is among those FAULTSHIM_SYNC_WHAT picks. */
static int sync_kind_fails(int fd) {
    if (sync_folders && sync_files)
        return 1;
    struct stat st;
    if (fstat(fd, &st) != 0)
        return 0;
    return S_ISDIR(st.st_mode) ? sync_folders : sync_files;
}

static int do_sync(sync_fn real, int fd, int folder_sync_call) {
    configure();
    exit_if_asked(fd, folder_sync_call);
    const int fail = sync_errno != 0 && matches(fd) && sync_kind_fails(fd);
    const int result = real(fd);
    if (result == 0 && fail) {
        errno = sync_errno;
        return -1;
    }
    return result;
}

int fsync(int fd) {
    NEXT(sync_fn, fsync);
    return do_sync(real_fsync, fd, 1);
}

int fdatasync(int fd) {
    NEXT(sync_fn, fdatasync);
    return do_sync(real_fdatasync, fd, 0);
}

int syncfs(int fd) {
    NEXT(sync_fn, syncfs);
    configure();
    exit_if_asked(fd, 0);
    const int result = real_syncfs(fd);
    if (result == 0 && sync_errno != 0 && sync_files && any_open_match()) {
        errno = sync_errno;
        return -1;
    }
    return result;
}

static int do_openat(openat_fn real, int dirfd, const char* path, int flags, va_list args) {
    configure();
    if (no_tmpfile && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    if (emfile_substr != NULL && path != NULL && strstr(path, emfile_substr) != NULL) {
        errno = EMFILE;
        return -1;
    }
    const mode_t mode =
        (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
    const int fd = real(dirfd, path, flags, mode);
    if (fd < 0 && (errno == EMFILE || errno == ENFILE))
        atomic_fetch_add(&emfile_count, 1);
    return fd;
}

/* The count of openat() calls that ran out of descriptors, written when the process
 * ends normally: while it runs, no descriptor may be free to write it with. */
__attribute__((destructor)) static void write_emfile_log(void) {
    if (emfile_log == NULL)
        return;
    const int log = (int)syscall(SYS_openat, AT_FDCWD, emfile_log,
                                 O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0)
        return;
    char text[32];
    const int n = snprintf(text, sizeof text, "%d\n", atomic_load(&emfile_count));
    (void)syscall(SYS_write, log, text, (size_t)n);
    (void)syscall(SYS_close, log);
}

int openat(int dirfd, const char* path, int flags, ...) {
    NEXT(openat_fn, openat);
    va_list args;
    va_start(args, flags);
    const int fd = do_openat(real_openat, dirfd, path, flags, args);
    va_end(args);
    return fd;
}

int openat64(int dirfd, const char* path, int flags, ...) {
    NEXT(openat_fn, openat64);
    va_list args;
    va_start(args, flags);
    const int fd = do_openat(real_openat64, dirfd, path, flags, args);
    va_end(args);
    return fd;
}

ssize_t pread(int fd, void* buf, size_t count, off_t offset) {
    NEXT(pread_fn, pread);
    return real_pread(fd, buf, slow_read(fd, count), offset);
}

ssize_t pread64(int fd, void* buf, size_t count, off_t offset) {
    NEXT(pread_fn, pread64);
    return real_pread64(fd, buf, slow_read(fd, count), offset);
}

ssize_t readv(int fd, const struct iovec* iov, int iovcnt) {
    NEXT(readv_fn, readv);
    const size_t total = iov_total(iov, iovcnt);
    const size_t allowed = slow_read(fd, total);
    if (allowed == total)
        return real_readv(fd, iov, iovcnt);
    struct iovec clipped[64];
    return real_readv(fd, clipped, clip_iov(iov, iovcnt, allowed, clipped));
}

ssize_t splice(int fd_in, loff_t* off_in, int fd_out, loff_t* off_out, size_t len,
               unsigned int flags) {
    NEXT(splice_fn, splice);
    return real_splice(fd_in, off_in, fd_out, off_out, slow_read(fd_in, len), flags);
}

struct dirent* readdir(DIR* dir) {
    NEXT(readdir_fn, readdir);
    configure();
    struct dirent* entry = real_readdir(dir);
    if (entry != NULL && typeless)
        entry->d_type = DT_UNKNOWN;
    return entry;
}

struct dirent64* readdir64(DIR* dir) {
    NEXT(readdir64_fn, readdir64);
    configure();
    struct dirent64* entry = real_readdir64(dir);
    if (entry != NULL && typeless)
        entry->d_type = DT_UNKNOWN;
    return entry;
}

typedef int (*renameat2_fn)(int, const char*, int, const char*, unsigned int);
typedef int (*unlinkat_fn)(int, const char*, int);

int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath,
              unsigned int flags) {
    configure();
    NEXT(renameat2_fn, renameat2)
    if (no_rename_noreplace && (flags & RENAME_NOREPLACE) != 0) {
        errno = EINVAL;
        return -1;
    }
    return real_renameat2(olddirfd, oldpath, newdirfd, newpath, flags);
}

int unlinkat(int dirfd, const char* path, int flags) {
    configure();
    NEXT(unlinkat_fn, unlinkat)
    const char* base = strrchr(path, '/');
    base = base != NULL ? base + 1 : path;
    if (strncmp(base, ".vernisel-", 10) == 0) {
        int left = atomic_load(&unlink_fails);
        while (left != 0 &&
               !atomic_compare_exchange_weak(&unlink_fails, &left, left > 0 ? left - 1 : left)) {
        }
        if (left != 0) {
            errno = EIO;
            return -1;
        }
    }
    return real_unlinkat(dirfd, path, flags);
}
