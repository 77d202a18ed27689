/* What the test shims share: the real function behind a name they stand in for, and
 * the path of an open descriptor. Plain C, with no sanitizer, since they run inside
 * the process under test before its own code does. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The next definition of name after the caller's (RTLD_NEXT), as a function pointer;
 * ends the process with a message when there is none. */
void (*shim_next(const char* name))(void);

/* The path of fd as /proc/self/fd shows it ("/x/wwws/images/#12 (deleted)" for an
 * unnamed file) into path, of size bytes; 0 when fd is not open or has no path. */
int shim_fd_path(int fd, char* path, size_t size);

/* Whether the path of fd contains text; never for an empty or missing text. */
int shim_fd_path_contains(int fd, const char* text);

#ifdef __cplusplus
}
#endif
