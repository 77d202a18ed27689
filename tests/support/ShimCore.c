#define _GNU_SOURCE
#include "ShimCore.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

/* Copied through memcpy: ISO C has no cast from an object pointer to a function one. */
void (*shim_next(const char* name))(void) {
    void* symbol = dlsym(RTLD_NEXT, name);
    if (symbol == NULL) {
        static const char message[] = "test shim: a symbol to stand in for was not found\n";
        (void)syscall(SYS_write, 2, message, sizeof message - 1);
        abort();
    }
    void (*function)(void);
    memcpy(&function, &symbol, sizeof symbol);
    return function;
}

/* Looked up at each call: descriptors are few in the programs the shims serve, and a
 * lookup by number cannot go stale when a number is reused. */
int shim_fd_path(int fd, char* path, size_t size) {
    if (fd < 0 || size == 0)
        return 0;
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, size - 1);
    if (n <= 0)
        return 0;
    path[n] = '\0';
    return 1;
}

int shim_fd_path_contains(int fd, const char* text) {
    if (text == NULL || *text == '\0')
        return 0;
    char path[PATH_MAX];
    return shim_fd_path(fd, path, sizeof path) && strstr(path, text) != NULL;
}
