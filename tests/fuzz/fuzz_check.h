// What every fuzz target shares: a property that does not hold is a finding
// (libFuzzer keeps the input that showed it), and a small integer mix for
// choices drawn from a seed.
#ifndef FUZZ_FUZZ_CHECK_H
#define FUZZ_FUZZ_CHECK_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

[[noreturn]] inline void finding(const char* what) {
    fprintf(stderr, "finding: %s\n", what);
    abort();
}

#define CHECK(cond)                  \
    do {                             \
        if (!(cond)) finding(#cond); \
    } while (0)

inline uint32_t mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352d;
    x ^= x >> 15;
    x *= 0x846ca68b;
    return x ^ (x >> 16);
}

#endif
