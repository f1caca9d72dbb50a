/* Preloaded into the benchmarked programs (LD_PRELOAD): counts buffer swaps
 * and heap allocations into the file named by KESTROVALIM_PROBE_FILE.
 * An allocation is the program's own when the code calling the allocator,
 * or calling the C++ library that called it, lies in the main executable. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include "frame_probe.h"

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* pointer, size_t size);

typedef void (*SwapBuffers)(void* display, unsigned long drawable);
typedef void* (*Dlsym)(void* handle, const char* name);

static struct FrameProbeCounters* counters;
static SwapBuffers realSwapBuffers;
static Dlsym realDlsym;
static int attributeAllocations;
static __thread int insideProbe;

struct CodeRange {
    uintptr_t begin, end;
};
static struct CodeRange program, cxxLibrary;

static int findRanges(struct dl_phdr_info* info, size_t size, void* data)
{
    (void)size;
    int* index = data;
    struct CodeRange* range = NULL;
    if (*index == 0) {
        range = &program; /* the first object listed is the main program */
    } else if (strstr(info->dlpi_name, "libstdc++") != NULL) {
        range = &cxxLibrary;
    }
    ++*index;
    for (int i = 0; range != NULL && i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)* segment = &info->dlpi_phdr[i];
        if (segment->p_type == PT_LOAD && (segment->p_flags & PF_X)) {
            const uintptr_t begin = info->dlpi_addr + segment->p_vaddr;
            if (range->begin == 0 || begin < range->begin) range->begin = begin;
            if (begin + segment->p_memsz > range->end) range->end = begin + segment->p_memsz;
        }
    }
    return 0;
}

static int within(const struct CodeRange* range, void* address)
{
    return (uintptr_t)address >= range->begin && (uintptr_t)address < range->end;
}

__attribute__((constructor)) static void startProbe(void)
{
    const char* path = getenv("KESTROVALIM_PROBE_FILE");
    if (path == NULL) return;
    const int fd = open(path, O_RDWR);
    if (fd < 0) return;
    void* mapped = mmap(NULL, sizeof *counters, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (mapped != MAP_FAILED) counters = mapped;
    attributeAllocations = getenv("KESTROVALIM_PROBE_OWN_ALLOCATIONS") != NULL;
    if (attributeAllocations) {
        /* The unwinder loads itself on first use; do that now, not inside malloc. */
        void* frames[2];
        insideProbe = 1;
        backtrace(frames, 2);
        insideProbe = 0;
    }
}

/* Not inlined, so that the frames above it are always the same depth. */
__attribute__((noinline)) static void countAllocation(void)
{
    if (counters == NULL || insideProbe) return;
    insideProbe = 1;
    __atomic_fetch_add(&counters->allocations, 1, __ATOMIC_RELAXED);
    if (attributeAllocations) {
        if (program.end == 0) {
            int index = 0;
            dl_iterate_phdr(findRanges, &index);
        }
        void* frames[4];
        const int depth = backtrace(frames, 4);
        /* frames[0] is this function, frames[1] the wrapper, frames[2] its caller. */
        const int own = (depth > 2 && within(&program, frames[2])) ||
                        (depth > 3 && within(&cxxLibrary, frames[2]) && within(&program, frames[3]));
        if (own) __atomic_fetch_add(&counters->ownAllocations, 1, __ATOMIC_RELAXED);
    }
    insideProbe = 0;
}

void* malloc(size_t size)
{
    countAllocation();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    countAllocation();
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size)
{
    countAllocation();
    return __libc_realloc(pointer, size);
}

/* operator new and new[]: counted here, so that their caller is the next frame. */
void* _Znwm(size_t size)
{
    countAllocation();
    void* pointer = __libc_malloc(size ? size : 1);
    if (pointer == NULL) abort();
    return pointer;
}

void* _Znam(size_t size)
{
    countAllocation();
    void* pointer = __libc_malloc(size ? size : 1);
    if (pointer == NULL) abort();
    return pointer;
}

static void probeSwapBuffers(void* display, unsigned long drawable)
{
    realSwapBuffers(display, drawable);
    if (counters != NULL) {
        if (counters->swaps == 0) {
            struct timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            counters->firstSwapNs = (uint64_t)now.tv_sec * 1000000000u + (uint64_t)now.tv_nsec;
        }
        __atomic_fetch_add(&counters->swaps, 1, __ATOMIC_RELEASE);
    }
}

/* The windowing library looks glXSwapBuffers up with dlsym on the GL
 * library it opened, which a preloaded definition alone would not reach. */
void* dlsym(void* handle, const char* name)
{
    if (realDlsym == NULL) {
        realDlsym = (Dlsym)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
        if (realDlsym == NULL) realDlsym = (Dlsym)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
    }
    void* symbol = realDlsym(handle, name);
    if (symbol != NULL && strcmp(name, "glXSwapBuffers") == 0) {
        realSwapBuffers = (SwapBuffers)symbol;
        return (void*)probeSwapBuffers;
    }
    return symbol;
}
