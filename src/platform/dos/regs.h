// Small machine helpers shared by the DOS platform files and the test
// programs: far memory through FS, register-level interrupt calls, exit.
#ifndef PLATFORM_DOS_REGS_H
#define PLATFORM_DOS_REGS_H

#include <stdint.h>

// The registers of a DOS or BIOS call; `carry` is the carry flag on return.
struct DosRegs {
    uint16_t ax, bx, cx, dx, si, di;
    uint8_t carry;
};

// INT n with the registers of `r`; DS and ES are the program's segment.
template <uint8_t N>
inline void dos_int(DosRegs& r) {
    uint8_t carry;
    __asm__ volatile("int %[n]\n\tsetc %[c]"
                     : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di), [c] "=qm"(carry)
                     : [n] "i"(N)
                     : "cc", "memory");
    r.carry = carry;
}

inline uint16_t dos_offset(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

inline uint8_t far_peek(uint16_t segment, uint16_t offset) {
    uint8_t value;
    __asm__ volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
                     : "=q"(value)
                     : "r"(segment), "r"(static_cast<uint32_t>(offset))
                     : "memory");
    return value;
}

inline uint16_t far_peekw(uint16_t segment, uint16_t offset) {
    uint16_t value;
    __asm__ volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %0"
                     : "=r"(value)
                     : "r"(segment), "r"(static_cast<uint32_t>(offset))
                     : "memory");
    return value;
}

inline void far_poke(uint16_t segment, uint16_t offset, uint8_t value) {
    __asm__ volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%k1)"
                     :
                     : "r"(segment), "r"(static_cast<uint32_t>(offset)), "q"(value)
                     : "memory");
}

inline void far_pokew(uint16_t segment, uint16_t offset, uint16_t value) {
    __asm__ volatile("movw %w0, %%fs\n\tmovw %2, %%fs:(%k1)"
                     :
                     : "r"(segment), "r"(static_cast<uint32_t>(offset)), "r"(value)
                     : "memory");
}

// The program's own segment (CS = DS = ES = SS in a .COM image).
inline uint16_t dos_segment() {
    uint16_t s;
    __asm__("movw %%cs, %0" : "=r"(s));
    return s;
}

// INT 21h AH=4Ch.
[[noreturn]] inline void dos_terminate(uint8_t status) {
    __asm__ volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | status)));
    __builtin_unreachable();
}

extern "C" {
// INT 21h AX=4B00h with DS:DX = file and ES:BX = block (crt0.S); 0 when the
// child ran, else DOS's error code for why it could not be started.
int32_t __dos_exec(const char* file, void* parameter_block);
// Loads the .COM image `file` over this program, in its memory and process,
// with `tail` (length byte, text, 0Dh) as its command tail, and starts it
// (crt0.S).  Returns -1, with nothing changed, when it cannot: the file
// cannot be read, is an MZ program or is too large.
int32_t __dos_overlay(const char* file, const uint8_t* tail);
}

#endif
