/* A shim for LD_PRELOAD that makes every folder read like one on a file system that
 * does not report entry types (some network, FUSE and older file systems): each
 * entry that readdir gives has d_type DT_UNKNOWN, so the reader must ask stat what
 * the entry is. The names and everything else stay as the file system gives them.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <stddef.h>
#include <string.h>

typedef struct dirent* (*readdir_fn)(DIR*);
typedef struct dirent64* (*readdir64_fn)(DIR*);

static readdir_fn next_readdir;
static readdir64_fn next_readdir64;

/* Looked up once, before any thread of the program can call in; copied through memcpy,
 * as ISO C has no cast from an object pointer to a function one. */
__attribute__((constructor)) static void find_next(void) {
    void* symbol = dlsym(RTLD_NEXT, "readdir");
    memcpy(&next_readdir, &symbol, sizeof symbol);
    symbol = dlsym(RTLD_NEXT, "readdir64");
    memcpy(&next_readdir64, &symbol, sizeof symbol);
}

struct dirent* readdir(DIR* dir) {
    struct dirent* entry = next_readdir(dir);
    if (entry != NULL)
        entry->d_type = DT_UNKNOWN;
    return entry;
}

struct dirent64* readdir64(DIR* dir) {
    struct dirent64* entry = next_readdir64(dir);
    if (entry != NULL)
        entry->d_type = DT_UNKNOWN;
    return entry;
}
