/* A FAT or exFAT disk for the builder's tests, where none can be mounted: the test
 * executable's own fstatfs stands in for the C library's (an executable's symbols come
 * first) and reports the file system type the test chose for the descriptors of one
 * folder. Everything else it passes through unchanged. */
#define _GNU_SOURCE
#include "statfs_as.h"

#include "support/ShimCore.h"

#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <sys/statfs.h>

typedef int (*fstatfs_fn)(int, struct statfs*);
typedef int (*fstatfs64_fn)(int, struct statfs64*);

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static char folder_path[PATH_MAX];
static long pretended_type;
static fstatfs_fn real_fstatfs;
static fstatfs64_fn real_fstatfs64;

/* Found before main, while there is one thread. */
__attribute__((constructor)) static void find_real_call(void) {
    real_fstatfs = (fstatfs_fn)shim_next("fstatfs");
    real_fstatfs64 = (fstatfs64_fn)shim_next("fstatfs64");
}

void statfs_pretend(const char* folder, long type) {
    pthread_mutex_lock(&lock);
    snprintf(folder_path, sizeof folder_path, "%s", folder != NULL ? folder : "");
    pretended_type = type;
    pthread_mutex_unlock(&lock);
}

static int pretend(int fd, int result, __fsword_t* type) {
    pthread_mutex_lock(&lock);
    if (result == 0 && shim_fd_path_contains(fd, folder_path))
        *type = pretended_type;
    pthread_mutex_unlock(&lock);
    return result;
}

int fstatfs(int fd, struct statfs* buf) {
    return pretend(fd, real_fstatfs(fd, buf), &buf->f_type);
}

/* Where the builder is compiled with 64-bit file offsets on a 32-bit system. */
int fstatfs64(int fd, struct statfs64* buf) {
    return pretend(fd, real_fstatfs64(fd, buf), &buf->f_type);
}
