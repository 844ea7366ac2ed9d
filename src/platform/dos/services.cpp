// The platform boundary on a real PC: BIOS and DOS interrupts, the I/O
// ports, and the colour text buffer at segment 0xB800 reached through
// segment overrides.
#include <stdarg.h>
#include <string.h>

#include "platform/codes.h"
#include "platform/dos/regs.h"
#include "platform/platform.h"

namespace {

const uint16_t VIDEO_SEGMENT = 0xB800;

}  // namespace

// ---------------------------------------------------------------------------
// Keyboard.

// A key whose code is 0000 (what the BIOS stores for Ctrl+Break, and for Alt
// with keypad 0) would read as "no key" and never be taken, and every key
// typed after it would wait behind it for good: it is taken out and the
// buffer looked at again.
uint16_t kbd_ready(void) {
    for (;;) {
        uint16_t ax = 0x0100;
        uint8_t none;
        __asm__ volatile("int $0x16\n\tsetz %1" : "+a"(ax), "=qm"(none) : : "cc");
        if (none) return 0;
        if (ax != 0) return ax;
        ax = 0x0000;
        __asm__ volatile("int $0x16" : "+a"(ax) : : "cc");
    }
}

uint16_t kbd_read(void) {
    uint16_t ax = 0x0000;
    __asm__ volatile("int $0x16" : "+a"(ax) : : "cc");
    return ax == 0 ? 0xFFFF : ax;
}

// ---------------------------------------------------------------------------
// Timer: channel 0 of the PIT, read back and summed.  The BIOS runs it in
// mode 3, where the count falls by 2 for every input clock (1.193182 MHz), so
// one millisecond is about 2386 units; in mode 2 it falls by 1 and the wait
// only gets longer.  The loop reads the counter far more often than it wraps
// (every 27 ms), so each difference is the time since the last read.

namespace {

uint16_t pit_count() {
    uint16_t flags;
    uint8_t low, high;
    __asm__ volatile(
        "pushfw\n\tpopw %0\n\tcli\n\t"
        "movb $0, %%al\n\toutb %%al, $0x43\n\t"
        "inb $0x40, %%al\n\tmovb %%al, %1\n\t"
        "inb $0x40, %%al\n\tmovb %%al, %2\n\t"
        "pushw %0\n\tpopfw"
        : "=&r"(flags), "=&qm"(low), "=&qm"(high)
        :
        : "eax", "cc", "memory");
    return static_cast<uint16_t>(high << 8 | low);
}

}  // namespace

void delay_ms(uint16_t ms) {
    const uint32_t units_per_ms = 2386;
    uint32_t wanted = static_cast<uint32_t>(ms) * units_per_ms;
    uint32_t passed = 0;
    uint16_t last = pit_count();
    while (passed < wanted) {
        uint16_t now = pit_count();
        passed += static_cast<uint16_t>(last - now);
        last = now;
    }
}

// ---------------------------------------------------------------------------
// Programs: EXEC with a command tail built from the arguments after the
// program's own name.  The image gave back the memory it does not use at
// start-up, so the child has the rest.

namespace {

struct ExecBlock {
    uint16_t environment;  // 0: a copy of ours
    uint16_t tail_offset, tail_segment;
    uint16_t fcb1_offset, fcb1_segment;
    uint16_t fcb2_offset, fcb2_segment;
} __attribute__((packed));

// Length byte, a leading blank and the arguments joined by blanks (126 at
// most), then 0Dh.
uint8_t exec_tail[128];
// Two empty FCBs: drive 0 (the current one) and a blank name.
uint8_t exec_fcb[2][16];
ExecBlock exec_block;

bool build_tail(va_list args) {
    unsigned length = 0;
    // The program's own name is not passed on.  A list that ends at once has
    // no name either, and nothing after its null pointer may be read.
    const char* a = va_arg(args, const char*);
    for (a = a ? va_arg(args, const char*) : nullptr; a != nullptr; a = va_arg(args, const char*)) {
        unsigned n = strlen(a);
        if (length + 1 + n > 126) return false;
        exec_tail[1 + length++] = ' ';
        memcpy(exec_tail + 1 + length, a, n);
        length += n;
    }
    exec_tail[0] = static_cast<uint8_t>(length);
    exec_tail[1 + length] = 0x0D;
    return true;
}

// Why the last start failed, for run_failure.
int16_t run_reason = RUN_STARTED;
int16_t run_detail = 0;

int16_t run_failed(int16_t reason, int16_t detail) {
    run_reason = reason;
    run_detail = detail;
    return -1;
}

// The reason for DOS's error code of a file that could not be started.
int16_t run_failed_with(uint16_t error) {
    switch (error) {
    case 2:  // file not found
    case 3:  // path not found
        return run_failed(RUN_NOT_FOUND, 0);
    case 8:  // not enough memory
        return run_failed(RUN_NO_MEMORY, 0);
    case 5:   // access denied: a directory, or (DOSBox) a file of no bytes
    case 11:  // invalid format
        return run_failed(RUN_NOT_PROGRAM, 0);
    default:
        return run_failed(RUN_REFUSED, static_cast<int16_t>(error));
    }
}

// Looks at the file before it is started: 0 when it may be, else -1 with
// the reason set (a file that cannot be read is left to EXEC, which says
// why).  A file of no bytes is no program (DOS would run whatever memory
// holds).  An image of this suite says how much memory it needs (crt0.S);
// when less is free it would only print that it has too little and end, so
// it is not started.
int16_t run_check(const char* file) {
    static uint8_t head[7];
    int16_t handle = dos_open(file, "rb");
    if (handle < 0) return 0;
    uint16_t got = dos_read(handle, head, sizeof head);
    dos_close(handle);
    if (got == 0) return run_failed(RUN_NOT_PROGRAM, 0);
    if (got < sizeof head || head[0] != 0xEB || head[1] != 5 || memcmp(head + 2, "RFm", 3) != 0) return 0;
    uint16_t need = static_cast<uint16_t>(head[5] | head[6] << 8);
    // The largest block DOS can give (AH 48h asks for more than there is and
    // answers with it), less the copy of the environment EXEC makes first.
    uint16_t ax = 0x4800, largest = 0xFFFF;
    __asm__ volatile("int $0x21" : "+a"(ax), "+b"(largest) : : "cc");
    uint16_t environment = far_peekw(dos_segment(), 0x2C);
    if (environment) need = static_cast<uint16_t>(need + far_peekw(static_cast<uint16_t>(environment - 1), 3));
    return largest < need ? run_failed(RUN_NO_MEMORY, 0) : 0;
}

}  // namespace

int16_t run_failure(int16_t* detail) {
    if (detail) *detail = run_detail;
    return run_reason;
}

int16_t run_program(int16_t mode, const char* file, ...) {
    run_reason = RUN_STARTED;
    run_detail = 0;
    if (file == nullptr) return run_failed(RUN_NOT_FOUND, 0);
    va_list args;
    va_start(args, file);
    bool fits = build_tail(args);
    va_end(args);
    // A tail that does not fit cannot be passed as it stands: the program is
    // not started with a cut-off argument list.
    if (!fits) return run_failed(RUN_REFUSED, 0);
    // Replacing this program, a .COM image goes over it in its own memory
    // (below), which too little free memory beside it does not stop; EXEC
    // does not start it then.
    int16_t checked = run_check(file);
    if (checked != 0 && run_reason != RUN_NO_MEMORY) return -1;

    // DOS cannot replace a program: EXEC keeps the caller in memory until
    // the program it started has ended, so the shell and the test starting
    // each other would pile up in memory round by round.  A .COM image is
    // loaded over this one instead; anything else is started with EXEC, and
    // this program ends when it does.
    if (mode == RUN_REPLACE) __dos_overlay(file, exec_tail);
    if (checked != 0) return -1;

    uint16_t segment = dos_segment();
    for (int i = 0; i < 2; ++i) {
        memset(exec_fcb[i], ' ', sizeof exec_fcb[i]);
        exec_fcb[i][0] = 0;
        memset(exec_fcb[i] + 12, 0, 4);
    }
    exec_block.environment = 0;
    exec_block.tail_offset = dos_offset(exec_tail);
    exec_block.tail_segment = segment;
    exec_block.fcb1_offset = dos_offset(exec_fcb[0]);
    exec_block.fcb1_segment = segment;
    exec_block.fcb2_offset = dos_offset(exec_fcb[1]);
    exec_block.fcb2_segment = segment;
    int32_t error = __dos_exec(file, &exec_block);
    if (error != 0) return run_failed_with(static_cast<uint16_t>(error));

    DosRegs r{};
    r.ax = 0x4D00;
    dos_int<0x21>(r);
    uint8_t status = static_cast<uint8_t>(r.ax);
    if (mode == RUN_REPLACE) dos_terminate(status);
    return status;
}

// ---------------------------------------------------------------------------
// Text cursor.

void cursor_to(int16_t column, int16_t row) {
    if (column < 1 || column > 80 || row < 1 || row > 25) return;
    DosRegs r{};
    r.ax = 0x0200;
    r.bx = 0;
    r.dx = static_cast<uint16_t>((row - 1) << 8 | (column - 1));
    dos_int<0x10>(r);
}

// ---------------------------------------------------------------------------
// Directory search.  The record is the disk transfer area itself; it is made
// the DTA before every call, since another search may have moved it.  A
// subdirectory's "." and ".." come as DOS gives them, but not at a drive's
// root, where DOS has none (DOSBox gives them at the root of a mounted
// folder too); the volume label comes only when nothing but the label is
// asked for.

namespace {

uint8_t search_mask;
bool search_at_root;

// Whether the pattern's folder is a drive's root, by its fully qualified
// name (DOS function 60h): "C:\*.*" is, "C:\SUB\*.*" is not.
bool at_root(const char* pattern) {
    static char full[128];
    DosRegs r{};
    r.ax = 0x6000;
    r.si = dos_offset(pattern);
    r.di = dos_offset(full);
    dos_int<0x21>(r);
    if (r.carry) return true;
    const char* last = strrchr(full, '\\');
    return last == nullptr || last - full <= 2;
}

bool unwanted(const FindRecord* rec) {
    if (rec->name[0] == '.' && (rec->name[1] == '\0' || (rec->name[1] == '.' && rec->name[2] == '\0')))
        return search_at_root;
    return (rec->attrib & FA_LABEL) && search_mask != FA_LABEL;
}

void set_dta(FindRecord* rec) {
    DosRegs r{};
    r.ax = 0x1A00;
    r.dx = dos_offset(rec);
    dos_int<0x21>(r);
}

int16_t search(FindRecord* rec, const char* pattern) {
    for (;;) {
        set_dta(rec);
        DosRegs r{};
        if (pattern) {
            r.ax = 0x4E00;
            r.cx = search_mask;
            r.dx = dos_offset(pattern);
            pattern = nullptr;
        } else {
            r.ax = 0x4F00;
        }
        dos_int<0x21>(r);
        if (r.carry) return -1;
        if (!unwanted(rec)) return 0;
    }
}

}  // namespace

int16_t find_first(const char* pattern, FindRecord* rec, uint8_t attrib_mask) {
    search_mask = attrib_mask;
    search_at_root = at_root(pattern);
    return search(rec, pattern);
}

int16_t find_next(FindRecord* rec) { return search(rec, nullptr); }

int16_t delete_file(const char* path) {
    DosRegs r{};
    r.ax = 0x4100;
    r.dx = dos_offset(path);
    dos_int<0x21>(r);
    return r.carry ? -1 : 0;
}

// ---------------------------------------------------------------------------
// Files.

int16_t dos_open(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return -1;
    DosRegs r{};
    if (strcmp(mode, "rb") == 0) {
        r.ax = 0x3D00;
    } else if (strcmp(mode, "wb") == 0) {
        r.ax = 0x3C00;
        r.cx = 0;
    } else {
        return -1;
    }
    r.dx = dos_offset(path);
    dos_int<0x21>(r);
    if (r.carry || r.ax > 0x7FFF) return -1;
    return static_cast<int16_t>(r.ax);
}

// Reads (AH 3Fh) or writes (AH 40h) until the whole count has moved, DOS
// reports an error, or it moves nothing: the end of the file, or a full disk.
static uint16_t dos_transfer(uint16_t function, int16_t handle, uint16_t buffer, uint16_t count) {
    uint16_t done = 0;
    while (done < count) {
        DosRegs r{};
        r.ax = function;
        r.bx = static_cast<uint16_t>(handle);
        r.cx = static_cast<uint16_t>(count - done);
        r.dx = static_cast<uint16_t>(buffer + done);
        dos_int<0x21>(r);
        if (r.carry || r.ax == 0) break;
        done = static_cast<uint16_t>(done + r.ax);
    }
    return done;
}

uint16_t dos_read(int16_t handle, void* buffer, uint16_t count) {
    if (handle < 0) return 0;
    return dos_transfer(0x3F00, handle, dos_offset(buffer), count);
}

uint16_t dos_write(int16_t handle, const void* buffer, uint16_t count) {
    // A write of 0 bytes would cut the file off at the current position.
    if (handle < 0 || count == 0) return 0;
    return dos_transfer(0x4000, handle, dos_offset(buffer), count);
}

int16_t dos_close(int16_t handle) {
    if (handle < 0) return -1;
    DosRegs r{};
    r.ax = 0x3E00;
    r.bx = static_cast<uint16_t>(handle);
    dos_int<0x21>(r);
    return r.carry ? -1 : 0;
}

// Whether a path names an existing file that is neither a directory nor a
// volume label.
static bool dos_plain_file(const char* path) {
    DosRegs r{};
    r.ax = 0x4300;
    r.dx = dos_offset(path);
    dos_int<0x21>(r);
    return !r.carry && !(r.cx & (FA_DIRECTORY | FA_LABEL));
}

// Whether two paths name the same file: their fully qualified names (DOS
// function 60h) are the same.
static bool dos_same_file(const char* a, const char* b) {
    static char full[2][128];
    const char* path[2] = {a, b};
    for (int k = 0; k < 2; ++k) {
        DosRegs r{};
        r.ax = 0x6000;
        r.si = dos_offset(path[k]);
        r.di = dos_offset(full[k]);
        dos_int<0x21>(r);
        if (r.carry) return false;
    }
    return strcmp(full[0], full[1]) == 0;
}

const char pc_line_end[] = "\r\n";

int16_t dos_rename(const char* from, const char* to) {
    if (from == nullptr || to == nullptr) return -1;
    // DOS refuses to rename onto an existing file, answering "access
    // denied".  The old file is removed only for that answer, and only once
    // both the source and the target are known to be plain files, so a
    // rename that fails for any other reason (another drive, a missing
    // directory) never costs the file that was to be replaced.  A file
    // renamed onto itself is refused the same way; it already is where it
    // is asked to be, and removing the "old" file would lose it.
    if (!dos_plain_file(from)) return -1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        DosRegs r{};
        r.ax = 0x5600;
        r.dx = dos_offset(from);
        r.di = dos_offset(to);
        dos_int<0x21>(r);
        if (!r.carry) return 0;
        if (attempt > 0 || r.ax != 5 || !dos_plain_file(to)) return -1;
        if (dos_same_file(from, to)) return 0;
        if (delete_file(to) != 0) return -1;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Colour text buffer.  GCC takes DS = ES = SS for granted, so ES and DS are
// loaded with the video segment only inside these blocks and put back.

void vid_store(uint16_t offset, const void* source, uint16_t count) {
    uint32_t si = dos_offset(source), di = offset, cx = count;
    __asm__ volatile("pushw %%es\n\tmovw %w3, %%es\n\trep movsb\n\tpopw %%es"
                     : "+S"(si), "+D"(di), "+c"(cx)
                     : "r"(VIDEO_SEGMENT)
                     : "memory");
}

void vid_load(uint16_t offset, void* destination, uint16_t count) {
    uint32_t si = offset, di = dos_offset(destination), cx = count;
    __asm__ volatile("pushw %%ds\n\tmovw %w3, %%ds\n\trep movsb\n\tpopw %%ds"
                     : "+S"(si), "+D"(di), "+c"(cx)
                     : "r"(VIDEO_SEGMENT)
                     : "memory");
}

void vid_copy(uint16_t destination, uint16_t source, uint16_t count) {
    uint32_t si = source, di = destination, cx = count;
    __asm__ volatile(
        "pushw %%ds\n\tpushw %%es\n\tmovw %w3, %%ds\n\tmovw %w3, %%es\n\t"
        "rep movsb\n\tpopw %%es\n\tpopw %%ds"
        : "+S"(si), "+D"(di), "+c"(cx)
        : "r"(VIDEO_SEGMENT)
        : "memory");
}

void vid_fill(uint16_t offset, uint16_t cell, uint16_t count) {
    uint32_t di = offset, cx = count;
    __asm__ volatile("pushw %%es\n\tmovw %w3, %%es\n\trep stosw\n\tpopw %%es"
                     : "+D"(di), "+c"(cx)
                     : "a"(cell), "r"(VIDEO_SEGMENT)
                     : "memory");
}

// ---------------------------------------------------------------------------
// Ports and the interrupt flag.

uint8_t port_in(uint16_t port) {
    uint8_t value;
    __asm__ volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void port_out(uint16_t port, uint8_t value) { __asm__ volatile("outb %0, %w1" : : "a"(value), "Nd"(port)); }

void irq_disable(void) { __asm__ volatile("cli" : : : "memory"); }

void irq_enable(void) { __asm__ volatile("sti" : : : "memory"); }

// A real game port has a person at the stick, not a demo: nothing to tell.
void stick_ask(int16_t, int16_t) {}

// ---------------------------------------------------------------------------
// Mouse driver.  Without a driver the vector of INT 33h may be 0000:0000,
// and calling it would run whatever lies at address 0: then reset answers 0
// (no mouse) and nothing else is called.

void mouse_call(MouseRegs* regs) {
    if (far_peekw(0, 0x33 * 4) == 0 && far_peekw(0, 0x33 * 4 + 2) == 0) {
        return;
    }
    DosRegs r{};
    r.ax = regs->ax;
    r.bx = regs->bx;
    r.cx = regs->cx;
    r.dx = regs->dx;
    dos_int<0x33>(r);
    regs->ax = r.ax;
    regs->bx = r.bx;
    regs->cx = r.cx;
    regs->dx = r.dx;
}

// ---------------------------------------------------------------------------
// Entry: nothing to ready on a real PC.

int pc_start(int (*entry)(int argc, char** argv), int argc, char** argv) { return entry(argc, argv); }

// A PC always has its keyboard and screen.
int16_t pc_can_ask(void) { return 1; }

// On a PC the port is the hardware's own: whatever is plugged into it.
void pc_stick_source(char* text, uint16_t size) {
    if (size == 0) return;
    strncpy(text, "game port", size - 1u);
    text[size - 1u] = 0;
}
