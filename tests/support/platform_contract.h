// What every side of platform.h does, as one list of cases that runs on any
// of them: the emulated PC in the unit tests (platform_contract_test.cpp) and
// a real DOS in the DOS self-test (tests/dos/programs/selftest.cpp).  A case
// uses only platform.h; what it cannot make through it the runner prepares:
//
// - `dir`, a DOS path ending in a backslash, names a directory that holds
//   nothing but SUB, an empty directory; every case leaves it so;
// - the keyboard holds a key whose code is 0, KEY_ESC, another 0 and KEY_UP,
//   and nothing else;
// - a mouse driver is installed, and no game port answers;
// - the current directory holds RF.EXE, a program that ends with status 7;
// - `cursor` tells where the text cursor is.
//
// Freestanding, like the modules: it is built into the DOS self-test too.
#ifndef SUPPORT_PLATFORM_CONTRACT_H
#define SUPPORT_PLATFORM_CONTRACT_H

#include <stdint.h>

struct ContractPlace {
    const char* dir;
    // The text cursor's column and row, 1-based as cursor_to takes them.
    void (*cursor)(int16_t* column, int16_t* row);
};

struct ContractCase {
    const char* name;
    // 1 when the platform does what the case says; otherwise 0, with what it
    // did instead in `why`.
    int (*run)(const ContractPlace* place, char* why, int why_size);
};

extern const ContractCase contract_cases[];
extern const int contract_case_count;

// 1 when `dir` holds nothing but the empty directory SUB, as every case must
// leave it; otherwise 0 and what is left in `why`.  Runners check it after
// each case.
int contract_left_clean(const ContractPlace* place, char* why, int why_size);

#endif
