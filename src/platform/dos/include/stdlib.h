// Heap blocks and process exit for the DOS build (runtime.cpp).
#ifndef RF_DOS_STDLIB_H
#define RF_DOS_STDLIB_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void* malloc(size_t size);
void* calloc(size_t count, size_t size);
void free(void* block);
void exit(int status) __attribute__((noreturn));
int abs(int value);
int atoi(const char* text);

#ifdef __cplusplus
}
#endif

#endif
