// What every fuzz target shares: a property that does not hold is a finding
// (libFuzzer keeps the input that showed it), a small integer mix for
// choices drawn from a seed, and an input read byte by byte.
#ifndef FUZZ_FUZZ_CHECK_H
#define FUZZ_FUZZ_CHECK_H

#include <stddef.h>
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

// An input taken a byte at a time; past its end every byte is 0 and
// `done` says so.
struct ByteReader {
    const uint8_t* at;
    size_t left;
    ByteReader(const uint8_t* data, size_t size) : at(data), left(size) {}
    bool done() const { return left == 0; }
    uint8_t u8() {
        if (left == 0) return 0;
        --left;
        return *at++;
    }
    uint16_t u16() { return static_cast<uint16_t>(u8() | u8() << 8); }
    int16_t s16() { return static_cast<int16_t>(u16()); }
    // 0 to n - 1.
    unsigned below(unsigned n) { return n <= 256 ? u8() % n : u16() % n; }
};

#endif
