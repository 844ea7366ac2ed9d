// The string routines of the DOS build (runtime.cpp).
#ifndef RF_DOS_STRING_H
#define RF_DOS_STRING_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void* memcpy(void* destination, const void* source, size_t count);
// Copies from the end down when the destination starts inside the source, so overlapping blocks
// survive.
void* memmove(void* destination, const void* source, size_t count);
void* memset(void* destination, int value, size_t count);
int memcmp(const void* a, const void* b, size_t count);
void* memchr(const void* s, int c, size_t count);
size_t strlen(const char* s);
char* strcpy(char* destination, const char* source);
// Pads with NULs up to count; a source of count or more characters leaves no terminator.
char* strncpy(char* destination, const char* source, size_t count);
char* strcat(char* destination, const char* source);
// Adds a NUL after at most count characters, so allow count + 1 bytes beyond the old text.
char* strncat(char* destination, const char* source, size_t count);
int strcmp(const char* a, const char* b);
int strncmp(const char* a, const char* b, size_t count);
char* strchr(const char* s, int c);
char* strrchr(const char* s, int c);
char* strstr(const char* haystack, const char* needle);

#ifdef __cplusplus
}
#endif

#endif
