/* A slow disk for LD_PRELOAD: copies out of files whose path contains a chosen text go
 * in slices of one MiB, each after a pause, so that an import of such a file lasts long
 * enough to be watched and stopped. Every other file is copied as usual.
 *
 * Configured by the environment of the process it is preloaded into:
 *   SLOWCOPY_PATH_SUBSTR  only reads from descriptors whose path (as /proc/self/fd
 *                         shows it) contains this text are slowed; unset: none
 *   SLOWCOPY_PAUSE_MS     the pause before each slice (default 100)
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

enum { SLICE = 1 << 20 };

typedef ssize_t (*copy_file_range_fn)(int, loff_t*, int, loff_t*, size_t, unsigned int);
typedef ssize_t (*sendfile_fn)(int, int, off_t*, size_t);
typedef ssize_t (*read_fn)(int, void*, size_t);

static copy_file_range_fn real_copy_file_range;
static sendfile_fn real_sendfile;
static read_fn real_read;
static const char* path_substr;
static long pause_ms = 100;

/* Copied through memcpy: ISO C has no cast from an object pointer to a function one. */
static void find(void* target, const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    memcpy(target, &symbol, sizeof symbol);
}

__attribute__((constructor)) static void configure(void) {
    find(&real_copy_file_range, "copy_file_range");
    find(&real_sendfile, "sendfile");
    find(&real_read, "read");
    path_substr = getenv("SLOWCOPY_PATH_SUBSTR");
    const char* pause = getenv("SLOWCOPY_PAUSE_MS");
    if (pause != NULL && *pause != '\0')
        pause_ms = atol(pause);
}

/* Whether fd is a slow file; when it is, pauses first. */
static int slow(int fd) {
    if (path_substr == NULL || *path_substr == '\0' || fd < 0)
        return 0;
    char link[64];
    char target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n < 0)
        return 0;
    target[n] = '\0';
    if (strstr(target, path_substr) == NULL)
        return 0;
    const struct timespec pause = {pause_ms / 1000, (pause_ms % 1000) * 1000000L};
    nanosleep(&pause, NULL);
    return 1;
}

ssize_t copy_file_range(int in, loff_t* in_off, int out, loff_t* out_off, size_t length,
                        unsigned int flags) {
    if (slow(in) && length > SLICE)
        length = SLICE;
    return real_copy_file_range(in, in_off, out, out_off, length, flags);
}

ssize_t sendfile(int out, int in, off_t* offset, size_t count) {
    if (slow(in) && count > SLICE)
        count = SLICE;
    return real_sendfile(out, in, offset, count);
}

ssize_t read(int fd, void* buffer, size_t count) {
    /* Small reads are the program's own business (its event loop reads pipes). */
    if (count >= 65536 && slow(fd) && count > SLICE)
        count = SLICE;
    return real_read(fd, buffer, count);
}
