/* A gate in the kernel copy calls of the test process, so that a test can hold the
 * copy of one chosen source file half-way, as a slow disk would, and watch the program
 * while it waits. The test executable's own copy_file_range and sendfile stand in for
 * the C library's (an executable's symbols come first), pass every other copy through
 * unchanged, and copy the chosen file in slices of at most one MiB, each of which waits
 * for a permit while the gate is held. Its write does the same for the files of one
 * chosen folder, one write a permit, so that a test can let a few pages be written and
 * hold the rest. */
#define _GNU_SOURCE
#include "copy_gate.h"

#include "support/ShimCore.h"

#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <sys/sendfile.h>
#include <unistd.h>

enum { SLICE = 1 << 20 };

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
static char watched[PATH_MAX];
static long long permits = -1; /* -1: open */
static long long waiting;

typedef ssize_t (*copy_file_range_fn)(int, loff_t*, int, loff_t*, size_t, unsigned int);
typedef ssize_t (*sendfile_fn)(int, int, off_t*, size_t);
typedef ssize_t (*write_fn)(int, const void*, size_t);
static char watched_folder[PATH_MAX];
static write_fn real_write;
static copy_file_range_fn real_copy_file_range;
static sendfile_fn real_sendfile;

/* Found before main, while there is one thread. */
__attribute__((constructor)) static void find_real_calls(void) {
    real_copy_file_range = (copy_file_range_fn)shim_next("copy_file_range");
    real_sendfile = (sendfile_fn)shim_next("sendfile");
    real_write = (write_fn)shim_next("write");
}

void copy_gate_watch_writes(const char* folder) {
    pthread_mutex_lock(&lock);
    /* With the separator, so that "album" does not take in "album2". */
    snprintf(watched_folder, sizeof watched_folder, "%s/", folder != NULL ? folder : "");
    if (strcmp(watched_folder, "/") == 0)
        watched_folder[0] = '\0';
    pthread_mutex_unlock(&lock);
}

void copy_gate_watch(const char* path) {
    pthread_mutex_lock(&lock);
    snprintf(watched, sizeof watched, "%s", path != NULL ? path : "");
    pthread_mutex_unlock(&lock);
}

void copy_gate_hold(void) {
    pthread_mutex_lock(&lock);
    permits = 0;
    pthread_mutex_unlock(&lock);
}

void copy_gate_allow(long long slices) {
    pthread_mutex_lock(&lock);
    if (permits >= 0)
        permits += slices;
    pthread_cond_broadcast(&changed);
    pthread_mutex_unlock(&lock);
}

void copy_gate_open(void) {
    pthread_mutex_lock(&lock);
    permits = -1;
    pthread_cond_broadcast(&changed);
    pthread_mutex_unlock(&lock);
}

long long copy_gate_waiting(void) {
    pthread_mutex_lock(&lock);
    const long long n = waiting;
    pthread_mutex_unlock(&lock);
    return n;
}

/* Whether fd is the watched file (by_folder: a file in the watched folder); when it
 * is, waits for a permit. */
static int pass_gate(int fd, int by_folder) {
    char path[PATH_MAX];
    pthread_mutex_lock(&lock);
    int watch = (by_folder ? watched_folder : watched)[0] != '\0';
    pthread_mutex_unlock(&lock);
    if (!watch)
        return 0;
    if (!shim_fd_path(fd, path, sizeof path))
        return 0;
    pthread_mutex_lock(&lock);
    watch = by_folder ? strncmp(path, watched_folder, strlen(watched_folder)) == 0
                      : strcmp(path, watched) == 0;
    if (watch) {
        ++waiting;
        while (permits == 0)
            pthread_cond_wait(&changed, &lock);
        if (permits > 0)
            --permits;
        --waiting;
    }
    pthread_mutex_unlock(&lock);
    return watch;
}

ssize_t copy_file_range(int in, loff_t* in_off, int out, loff_t* out_off, size_t length,
                        unsigned int flags) {
    if (pass_gate(in, 0) && length > SLICE)
        length = SLICE;
    return real_copy_file_range(in, in_off, out, out_off, length, flags);
}

ssize_t sendfile(int out, int in, off_t* offset, size_t count) {
    if (pass_gate(in, 0) && count > SLICE)
        count = SLICE;
    return real_sendfile(out, in, offset, count);
}

ssize_t write(int fd, const void* data, size_t count) {
    if (real_write == NULL) /* a write from a constructor that ran before ours */
        real_write = (write_fn)shim_next("write");
    pass_gate(fd, 1);
    return real_write(fd, data, count);
}
