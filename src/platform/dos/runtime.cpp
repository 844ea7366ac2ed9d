// The part of the C runtime that the modules use, for the DOS build: string
// routines, formatting into a buffer, heap blocks, exit, and the start-up
// work that is easier in C++ than in assembly (constructors, argc/argv).
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/dos/regs.h"

// ---------------------------------------------------------------------------
// Strings.  GCC emits calls to memcpy, memset, memmove and memcmp of its own
// accord; -fno-tree-loop-distribute-patterns on this file keeps it from
// turning these loops back into calls to themselves.

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
    uint8_t* d = static_cast<uint8_t*>(destination);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    while (count--) *d++ = *s++;
    return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
    uint8_t* d = static_cast<uint8_t*>(destination);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    if (d <= s || d >= s + count) {
        while (count--) *d++ = *s++;
    } else {
        d += count;
        s += count;
        while (count--) *--d = *--s;
    }
    return destination;
}

void* memset(void* destination, int value, size_t count) {
    uint8_t* d = static_cast<uint8_t*>(destination);
    while (count--) *d++ = static_cast<uint8_t>(value);
    return destination;
}

int memcmp(const void* a, const void* b, size_t count) {
    const uint8_t* x = static_cast<const uint8_t*>(a);
    const uint8_t* y = static_cast<const uint8_t*>(b);
    for (; count; --count, ++x, ++y) {
        if (*x != *y) return *x < *y ? -1 : 1;
    }
    return 0;
}

void* memchr(const void* s, int c, size_t count) {
    const uint8_t* p = static_cast<const uint8_t*>(s);
    for (; count; --count, ++p) {
        if (*p == static_cast<uint8_t>(c)) return const_cast<uint8_t*>(p);
    }
    return nullptr;
}

size_t strlen(const char* s) {
    const char* p = s;
    while (*p) ++p;
    return static_cast<size_t>(p - s);
}

char* strcpy(char* destination, const char* source) {
    char* d = destination;
    while ((*d++ = *source++) != '\0') {
    }
    return destination;
}

char* strncpy(char* destination, const char* source, size_t count) {
    size_t i = 0;
    for (; i < count && source[i] != '\0'; ++i) destination[i] = source[i];
    for (; i < count; ++i) destination[i] = '\0';
    return destination;
}

char* strcat(char* destination, const char* source) {
    strcpy(destination + strlen(destination), source);
    return destination;
}

char* strncat(char* destination, const char* source, size_t count) {
    char* d = destination + strlen(destination);
    while (count-- && *source) *d++ = *source++;
    *d = '\0';
    return destination;
}

int strcmp(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return static_cast<uint8_t>(*a) - static_cast<uint8_t>(*b);
}

int strncmp(const char* a, const char* b, size_t count) {
    for (; count; --count, ++a, ++b) {
        if (*a != *b) return static_cast<uint8_t>(*a) - static_cast<uint8_t>(*b);
        if (*a == '\0') return 0;
    }
    return 0;
}

char* strchr(const char* s, int c) {
    for (;; ++s) {
        if (*s == static_cast<char>(c)) return const_cast<char*>(s);
        if (*s == '\0') return nullptr;
    }
}

char* strrchr(const char* s, int c) {
    const char* found = nullptr;
    for (;; ++s) {
        if (*s == static_cast<char>(c)) found = s;
        if (*s == '\0') return const_cast<char*>(found);
    }
}

char* strstr(const char* haystack, const char* needle) {
    size_t n = strlen(needle);
    for (; *haystack; ++haystack) {
        if (strncmp(haystack, needle, n) == 0) return const_cast<char*>(haystack);
    }
    return n == 0 ? const_cast<char*>(haystack) : nullptr;
}

// ---------------------------------------------------------------------------
// Formatting.  Output beyond `size` - 1 characters is counted but not stored,
// as the standard has it; the result is the length the whole text would have.

namespace {

struct Out {
    char* buffer;
    size_t size;
    size_t length;
    void put(char c) {
        if (length + 1 < size) buffer[length] = c;
        ++length;
    }
    void repeat(char c, int n) {
        while (n-- > 0) put(c);
    }
};

}  // namespace

int vsnprintf(char* buffer, size_t size, const char* format, va_list args) {
    Out out{buffer, size, 0};
    for (const char* f = format; *f; ++f) {
        if (*f != '%') {
            out.put(*f);
            continue;
        }
        ++f;
        bool left = false, zero = false;
        for (;; ++f) {
            if (*f == '-') left = true;
            else if (*f == '0') zero = true;
            else if (*f == ' ' || *f == '+' || *f == '#') {
            } else break;
        }
        int width = 0;
        if (*f == '*') {  // the width as an argument; a negative one left-aligns
            width = va_arg(args, int);
            if (width < 0) left = true, width = -width;
            ++f;
        }
        while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
        int precision = -1;
        if (*f == '.') {
            ++f;
            precision = 0;
            if (*f == '*') {  // a negative one counts as none
                precision = va_arg(args, int);
                if (precision < 0) precision = -1;
                ++f;
            }
            while (*f >= '0' && *f <= '9') precision = precision * 10 + (*f++ - '0');
        }
        while (*f == 'h' || *f == 'l') ++f;  // short and long both arrive as int here

        char digits[12];
        const char* text = digits;
        int length = 0;
        bool negative = false;
        switch (*f) {
            case 'd':
            case 'i':
            case 'u':
            case 'x':
            case 'X':
            case 'p': {
                uint32_t value;
                if (*f == 'd' || *f == 'i') {
                    int32_t v = va_arg(args, int32_t);
                    negative = v < 0;
                    value = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
                } else if (*f == 'p') {
                    value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(va_arg(args, void*)));
                } else {
                    value = va_arg(args, uint32_t);
                }
                uint32_t base = (*f == 'x' || *f == 'X' || *f == 'p') ? 16 : 10;
                const char* set = *f == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
                char* end = digits + sizeof digits;
                char* p = end;
                do {
                    *--p = set[value % base];
                    value /= base;
                } while (value != 0);
                text = p;
                length = static_cast<int>(end - p);
                int pad_digits = precision > length ? precision - length : 0;
                int total = length + pad_digits + (negative ? 1 : 0);
                if (precision >= 0) zero = false;
                if (!left && !zero) out.repeat(' ', width - total);
                if (negative) out.put('-');
                if (!left && zero) out.repeat('0', width - total);
                out.repeat('0', pad_digits);
                for (int i = 0; i < length; ++i) out.put(text[i]);
                if (left) out.repeat(' ', width - total);
                continue;
            }
            case 'c':
                digits[0] = static_cast<char>(va_arg(args, int));
                length = 1;
                break;
            case 's':
                text = va_arg(args, const char*);
                if (text == nullptr) text = "(null)";
                while (text[length] && (precision < 0 || length < precision)) ++length;
                break;
            case '%':
                digits[0] = '%';
                length = 1;
                break;
            default:  // an unknown conversion is copied as it stands
                out.put('%');
                if (*f == '\0') --f;
                else out.put(*f);
                continue;
        }
        if (!left) out.repeat(' ', width - length);
        for (int i = 0; i < length; ++i) out.put(text[i]);
        if (left) out.repeat(' ', width - length);
    }
    if (size > 0) buffer[out.length < size ? out.length : size - 1] = '\0';
    return static_cast<int>(out.length);
}

int snprintf(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

// ---------------------------------------------------------------------------
// Heap: first fit over the block the linker script sets aside between the
// BSS and the stack.  Each block starts with a word holding its size, header
// included, with bit 0 set while it is in use; sizes are even.  Free
// neighbours are merged as the search passes over them.

extern uint8_t __heap_start[];
extern uint8_t __heap_end[];

}  // extern "C"

namespace {

uint16_t* heap_next(uint16_t* block) {
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(block) + (*block & ~1u));
}

// One free block over the whole heap; __dos_init runs it before any
// constructor can allocate.
void heap_setup() {
    *reinterpret_cast<uint16_t*>(__heap_start) = static_cast<uint16_t>((__heap_end - __heap_start) & ~1);
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
    uint16_t* end = reinterpret_cast<uint16_t*>(__heap_end);
    if (size == 0 || size > static_cast<size_t>(__heap_end - __heap_start)) return nullptr;
    uint16_t need = static_cast<uint16_t>((size + 1 + 2) & ~1u);
    for (uint16_t* b = reinterpret_cast<uint16_t*>(__heap_start); b < end; b = heap_next(b)) {
        if (*b & 1) continue;
        for (uint16_t* n = heap_next(b); n < end && !(*n & 1); n = heap_next(b)) {
            *b = static_cast<uint16_t>(*b + *n);
        }
        if (*b < need) continue;
        if (*b - need >= 4) {
            uint16_t* rest = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(b) + need);
            *rest = static_cast<uint16_t>(*b - need);
            *b = need;
        }
        *b |= 1;
        return b + 1;
    }
    return nullptr;
}

void* calloc(size_t count, size_t size) {
    if (size != 0 && count > 0xFFFFu / size) return nullptr;
    void* p = malloc(count * size);
    if (p) memset(p, 0, count * size);
    return p;
}

void free(void* block) {
    if (block == nullptr) return;
    uint16_t* b = static_cast<uint16_t*>(block) - 1;
    *b &= static_cast<uint16_t>(~1u);
}

int abs(int value) { return value < 0 ? -value : value; }

int atoi(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    int value = 0;
    while (*text >= '0' && *text <= '9') value = value * 10 + (*text++ - '0');
    return negative ? -value : value;
}

void exit(int status) {
    dos_terminate(static_cast<uint8_t>(status));
}

// Static objects with destructors register them here (-fno-use-cxa-atexit).
// A DOS program's memory goes back to DOS as a whole when it ends, so they
// are not run.
int atexit(void (*)(void)) { return 0; }

// ---------------------------------------------------------------------------
// Start-up: constructors, then the command tail in the PSP turned into
// argc/argv.  argv[0] is the program's path from the end of the environment
// (DOS 3 and later), or "" when there is none.

extern void (*__init_array_start[])(void);
extern void (*__init_array_end[])(void);
extern char __psp[];

int __dos_argc;
char** __dos_argv;

}  // extern "C"

namespace {

enum { MAX_ARGS = 64 };
char dos_tail[128];
char dos_program_name[80];
char* dos_args[MAX_ARGS + 1];

void dos_find_program_name() {
    uint16_t env = static_cast<uint16_t>(static_cast<uint8_t>(__psp[0x2C]) | static_cast<uint8_t>(__psp[0x2D]) << 8);
    if (env == 0) return;
    // Variables end with an empty one; a count word (1) and the path follow.
    uint16_t at = 0;
    while (at < 0x7FF0 && !(far_peek(env, at) == 0 && far_peek(env, static_cast<uint16_t>(at + 1)) == 0)) ++at;
    if (at >= 0x7FF0) return;
    at = static_cast<uint16_t>(at + 2);
    if (far_peek(env, at) != 1 || far_peek(env, static_cast<uint16_t>(at + 1)) != 0) return;
    at = static_cast<uint16_t>(at + 2);
    for (unsigned i = 0; i + 1 < sizeof dos_program_name; ++i) {
        char c = static_cast<char>(far_peek(env, static_cast<uint16_t>(at + i)));
        if (c == '\0') break;
        dos_program_name[i] = c;
    }
}

}  // namespace

extern "C" void __dos_init(void) {
    heap_setup();
    for (void (**f)(void) = __init_array_start; f < __init_array_end; ++f) (*f)();

    unsigned length = static_cast<uint8_t>(__psp[0x80]);
    if (length > 126) length = 126;
    for (unsigned i = 0; i < length && __psp[0x81 + i] != '\r'; ++i) dos_tail[i] = __psp[0x81 + i];
    dos_find_program_name();

    int argc = 0;
    dos_args[argc++] = dos_program_name;
    for (char* p = dos_tail; *p && argc < MAX_ARGS;) {
        while (*p == ' ' || *p == '\t') *p++ = '\0';
        if (*p == '\0') break;
        dos_args[argc++] = p;
        while (*p && *p != ' ' && *p != '\t') ++p;
    }
    dos_args[argc] = nullptr;
    __dos_argc = argc;
    __dos_argv = dos_args;
}
