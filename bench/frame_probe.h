#pragma once

#include <stdint.h>

/* What the preloaded frame probe counts, in a small file that the probe and
 * the benchmark both map: presented frames and heap allocations, counted
 * from outside the program without changing what it does or prints. */
struct FrameProbeCounters {
    uint64_t swaps;             /* buffer swaps, i.e. presented frames */
    uint64_t firstSwapNs;       /* CLOCK_MONOTONIC of the first swap */
    uint64_t allocations;       /* every malloc, calloc, realloc and operator new */
    uint64_t ownAllocations;    /* those called from the program's own code */
};
