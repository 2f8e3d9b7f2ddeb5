/* Lazily bound shared libraries: loading and lookup for the generated entry points. */
#define _GNU_SOURCE
#include "LazyLibraryRuntime.h"

#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define QUORLIN_LAZY_MAX_GROUPS 16

/* Library constructors may call into another group, so the lock may be taken again by its holder. */
static pthread_mutex_t lazyLock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
static const struct QuorlinLazyGroup* registered[QUORLIN_LAZY_MAX_GROUPS];
static unsigned registeredCount;

void quorlin_lazy_register(const struct QuorlinLazyGroup* group)
{
    pthread_mutex_lock(&lazyLock);
    if (registeredCount < QUORLIN_LAZY_MAX_GROUPS)
        registered[registeredCount++] = group;
    pthread_mutex_unlock(&lazyLock);
}

/* Loads library `library` of `group` under the lock; returns 0 with the loader's message on failure. */
static int loadLibrary(const struct QuorlinLazyGroup* group, unsigned library, char* error, unsigned long size)
{
    if (group->handles[library])
        return 1;
    /* By soname: found the way the loader finds a linked library, never in the current folder. */
    void* handle = dlopen(group->sonames[library], RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        const char* message = dlerror();
        if (error && size > 0)
            snprintf(error, size, "%s", message ? message : group->sonames[library]);
        return 0;
    }
    __atomic_store_n(&group->handles[library], handle, __ATOMIC_RELEASE);
    return 1;
}

void* quorlin_lazy_resolve(const struct QuorlinLazyGroup* group, unsigned long index)
{
    void* function = __atomic_load_n(&group->table[index], __ATOMIC_ACQUIRE);
    if (function)
        return function;
    pthread_mutex_lock(&lazyLock);
    function = group->table[index];
    if (!function) {
        char error[512] = "";
        const unsigned library = group->libraryOf[index];
        const char* name = group->names + group->nameOffsets[index];
        if (!loadLibrary(group, library, error, sizeof error)) {
            fprintf(stderr, "quorlin: cannot load %s for %s: %s\n", group->sonames[library], name, error);
            abort();
        }
        function = dlsym(group->handles[library], name);
        if (!function) {
            fprintf(stderr, "quorlin: %s has no function %s\n", group->sonames[library], name);
            abort();
        }
        __atomic_store_n(&group->table[index], function, __ATOMIC_RELEASE);
    }
    pthread_mutex_unlock(&lazyLock);
    return function;
}

int quorlin_lazy_load(const char* name, char* error, unsigned long size)
{
    int loaded = 1;
    pthread_mutex_lock(&lazyLock);
    for (unsigned i = 0; i < registeredCount && loaded; ++i) {
        const struct QuorlinLazyGroup* group = registered[i];
        if (strcmp(group->name, name) != 0)
            continue;
        for (unsigned library = 0; library < group->libraryCount && loaded; ++library)
            loaded = loadLibrary(group, library, error, size);
    }
    pthread_mutex_unlock(&lazyLock);
    /* A group that was not linked lazily is loaded already. */
    return loaded;
}
