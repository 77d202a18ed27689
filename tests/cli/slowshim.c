/* A shim for LD_PRELOAD that makes copies slow, so that a test can stop the
 * companion in the middle of an import without a file of gigabytes:
 *   SLOWSHIM_PATH_SUBSTR   only descriptors whose path (as /proc/self/fd shows it)
 *                          contains this text are slowed; unset: nothing is
 *   SLOWSHIM_DELAY_US      microseconds each write, copy_file_range or sendfile
 *                          into such a descriptor waits before it runs (default 20000)
 * The call itself is then made as asked, so the bytes that land are the real ones. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

typedef ssize_t (*write_fn)(int, const void*, size_t);
typedef ssize_t (*sendfile_fn)(int, int, off_t*, size_t);
typedef ssize_t (*copy_file_range_fn)(int, loff_t*, int, loff_t*, size_t, unsigned int);

/* Through memcpy: ISO C has no cast from an object pointer to a function one. */
static void (*next_symbol(const char* name))(void) {
    void* symbol = dlsym(RTLD_NEXT, name);
    void (*function)(void);
    memcpy(&function, &symbol, sizeof symbol);
    return function;
}

static int matches(int fd) {
    const char* substr = getenv("SLOWSHIM_PATH_SUBSTR");
    if (substr == NULL || *substr == '\0')
        return 0;
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return 0;
    path[n] = '\0';
    return strstr(path, substr) != NULL;
}

static void slow_down(int fd) {
    if (!matches(fd))
        return;
    const char* text = getenv("SLOWSHIM_DELAY_US");
    const long us = text != NULL && *text != '\0' ? atol(text) : 20000;
    struct timespec wait = {us / 1000000, (us % 1000000) * 1000};
    /* A signal that cuts the wait short is the point of the tests: go on at once. */
    nanosleep(&wait, NULL);
}

ssize_t write(int fd, const void* buf, size_t count) {
    static write_fn real;
    if (real == NULL)
        real = (write_fn)next_symbol("write");
    slow_down(fd);
    return real(fd, buf, count);
}

ssize_t sendfile(int out_fd, int in_fd, off_t* offset, size_t count) {
    static sendfile_fn real;
    if (real == NULL)
        real = (sendfile_fn)next_symbol("sendfile");
    slow_down(out_fd);
    return real(out_fd, in_fd, offset, count);
}

ssize_t copy_file_range(int fd_in, loff_t* off_in, int fd_out, loff_t* off_out, size_t len,
                        unsigned int flags) {
    static copy_file_range_fn real;
    if (real == NULL)
        real = (copy_file_range_fn)next_symbol("copy_file_range");
    slow_down(fd_out);
    return real(fd_in, off_in, fd_out, off_out, len, flags);
}
