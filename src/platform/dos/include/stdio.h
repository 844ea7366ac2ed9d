// Formatting into a buffer, the one part of stdio the modules use
// (runtime.cpp).  Conversions: d i u x X c s p %, with the flags '-' and
// '0', a width, a precision and the length modifiers h and l; '*' is not
// taken.
#ifndef RF_DOS_STDIO_H
#define RF_DOS_STDIO_H

#include <stdarg.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

int snprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int vsnprintf(char* buffer, size_t size, const char* format, va_list args);

#ifdef __cplusplus
}
#endif

#endif
