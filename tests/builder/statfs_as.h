/* Lets a test put a folder on another kind of file system, as far as the builder can
 * tell: see statfs_as.c. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* From now on fstatfs of a descriptor whose path lies in folder reports type (a magic
 * number of <linux/magic.h>); "" or NULL for none. */
void statfs_pretend(const char* folder, long type);

#ifdef __cplusplus
}
#endif
