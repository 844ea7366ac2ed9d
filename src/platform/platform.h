// The one boundary between the modules and the machine.
//
// Everything the modules take from the PC goes through the routines declared
// here: the BIOS keyboard, a timed wait, starting programs, the text cursor,
// directory search, deleting files, binary files, the colour text buffer, the
// I/O ports and the interrupt flag, what a stick is asked to do, and the
// mouse driver.  The DOS build puts
// real BIOS and DOS calls behind them (src/platform/dos); the Linux build puts
// an emulated PC behind them (src/platform/host).
//
// The modules never hold a pointer into video memory: the DOS build reaches
// segment 0xB800 through segment overrides, so the buffer is only ever touched
// by block stores, loads and copies at byte offsets.
//
// Paths are DOS paths everywhere: backslash separators, names matched without
// regard to case, an optional drive letter and colon in front.
//
// Both sides keep the same contract: tests/support/platform_contract.h lists
// its cases, and they run on the emulated PC in the unit tests and on DOS in
// the DOS self-test.
#ifndef PLATFORM_PLATFORM_H
#define PLATFORM_PLATFORM_H

#include <stdint.h>

// ---------------------------------------------------------------------------
// Keyboard (BIOS interrupt 0x16).  A key code holds the scan code in the high
// byte and the character in the low byte; a character of 0 marks an extended
// key.

// The waiting key's code, left in the buffer; 0 when no key is waiting.  A
// waiting key whose code is 0 (Ctrl+Break, Alt with keypad 0) is taken out
// of the buffer and the next one looked at, so that it cannot stand in front
// of the keys typed after it.
uint16_t kbd_ready(void);
// Waits for the next key and removes it; 0xFFFF (-1) for a key whose code is 0.
uint16_t kbd_read(void);

// ---------------------------------------------------------------------------
// Timer.  Returns after at least `ms` milliseconds.
void delay_ms(uint16_t ms);

// ---------------------------------------------------------------------------
// Programs.  The file name is used unchanged and looked up in the current
// directory only: no search path, no shell.  The argument strings follow and
// end with a null pointer; the first is the program's own name, as on DOS.
// RUN_WAIT returns the child's exit status once it has finished; RUN_REPLACE
// does not return when the program starts.  -1 when the program cannot start.
// A program that started but ended at once because it could not get going
// (on Linux: by a signal, or with the status 126 or 127 of a loader or an
// interpreter that cannot run it) counts as one that could not start.
enum { RUN_WAIT = 0, RUN_REPLACE = 1 };
int16_t run_program(int16_t mode, const char* file, ...);
// Why the last run_program gave -1: one of the RUN_* reasons of codes.h, with
// the status, signal or error number it names in *detail (0 when none);
// RUN_STARTED after a start that did not fail.
int16_t run_failure(int16_t* detail);

// ---------------------------------------------------------------------------
// Text cursor (BIOS set cursor position, page 0): 1-based column 1-80 and
// row 1-25; positions off the screen are ignored.
void cursor_to(int16_t column, int16_t row);

// ---------------------------------------------------------------------------
// Directory search (DOS find first / find next).  The record has the layout of
// the DOS disk transfer area; `reserved` belongs to the platform.
struct FindRecord {
    uint8_t reserved[21];
    uint8_t attrib;   // FA_* bits of the entry found
    uint16_t time;
    uint16_t date;
    uint32_t size;
    char name[13];    // base name, dot and extension, NUL-terminated
} __attribute__((packed));

enum {
    FA_READONLY = 0x01,
    FA_HIDDEN = 0x02,
    FA_SYSTEM = 0x04,
    FA_LABEL = 0x08,
    FA_DIRECTORY = 0x10,
    FA_ARCHIVE = 0x20
};

// 0 with the first match in `rec`; -1 when nothing matches or the directory
// does not exist.  With FA_DIRECTORY in the mask directories are found too,
// hidden and system entries only with their bits; the volume label never.  A
// subdirectory (never the root) holds "." and "..", directories that come
// first, "." before "..", when the mask and the pattern take them ("*.*" and
// "*" do, "*.DAT" does not), so a folder that exists always has an entry.
// Patterns match as on DOS: the name's two parts (8 and 3
// characters, padded with blanks) are compared place by place, a ? matching
// any character or a blank and a * the rest of its part, so that a pattern
// without a dot matches only names without an extension.  Letters match in
// either case; names come in capitals, each once, in no promised order.
// Each record keeps its own search: two searches can go on side by side.
int16_t find_first(const char* pattern, FindRecord* rec, uint8_t attrib_mask);
// 0 with the next match in `rec`; -1 when there are no more, and from then on.
int16_t find_next(FindRecord* rec);
// 0 when the file was deleted, -1 otherwise; a directory or a read-only file
// is never deleted.
int16_t delete_file(const char* path);

// ---------------------------------------------------------------------------
// Binary files.  Mode "rb" opens an existing file for reading, "wb" creates a
// file or empties an existing one (a read-only one is refused); any other
// mode fails and makes nothing, and a directory never opens.  A handle is 0 or more; -1 when the file
// cannot be opened.
int16_t dos_open(const char* path, const char* mode);
// Bytes actually transferred: fewer than asked at the end of the file, none
// for a handle that is not open, none written to a file opened with "rb", and
// a write of 0 bytes changes nothing.
uint16_t dos_read(int16_t handle, void* buffer, uint16_t count);
uint16_t dos_write(int16_t handle, const void* buffer, uint16_t count);
// 0 when the file was closed with everything written, -1 otherwise (and for
// a handle that is not open).
int16_t dos_close(int16_t handle);
// Renames the plain file `from` to `to`, in its own or another directory of
// the drive, replacing a plain file named `to` that is not read-only; 0 when
// done, -1 when not.
// Only plain files are renamed and replaced: a directory named by either is
// refused (-1) and left as it is, on every side.  A file renamed onto itself
// (the same name in any letters) is left as it is and gives 0.  A rename onto
// another drive fails.
int16_t dos_rename(const char* from, const char* to);

// The end of a line in the machine's own text files: "\r\n" on DOS, "\n"
// on Linux and in the page.
extern const char pc_line_end[];

// ---------------------------------------------------------------------------
// Colour text buffer: 8 pages of 4000 bytes back to back, page 0 visible.
// A cell is two bytes, character first, attribute second; a row is 160 bytes.
enum { VID_PAGE_BYTES = 4000, VID_PAGES = 8 };

void vid_store(uint16_t offset, const void* source, uint16_t count);
void vid_load(uint16_t offset, void* destination, uint16_t count);
// Copies `count` bytes inside the buffer; the ranges must not overlap.
void vid_copy(uint16_t destination, uint16_t source, uint16_t count);
// Stores `cell` (character low byte, attribute high byte) in `count`
// consecutive cells from `offset` on.
void vid_fill(uint16_t offset, uint16_t cell, uint16_t count);
// Makes the display show page 0 of the buffer as 80x25 colour text: on a PC
// the BIOS is asked for the video mode, and one that is anything else
// (graphics, 40 columns, monochrome text, 43 or 50 rows, another page) is
// replaced by mode 3, which also clears the screen; nothing is put back
// afterwards.  The emulated PC always shows 80x25 colour text.  1 when the
// display shows the buffer; 0 on a monochrome display, which stays in mode 7
// when mode 3 is asked for: the program has then written one line through
// DOS, "This program needs a colour text display (CGA, EGA or VGA).", and
// touched nothing on the screen, and ends with status 1.
int16_t vid_text_mode(void);
// For the programs that keep the mode they find: 1, with nothing changed,
// unless the display is in mode 7 (monochrome text); then mode 3 is asked
// for, and 0 as vid_text_mode gives it when the display stays in mode 7.
int16_t vid_colour_display(void);

// ---------------------------------------------------------------------------
// I/O ports and the interrupt flag.
uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);
void irq_disable(void);
void irq_enable(void);

// What the program asks the person to do with stick 0 (A) or 1 (B) from
// now on: one of codes.h's STICK_* moves.  A stick that moves by itself (the
// demo stick of the terminal and the page) does it at once; a real port, and
// a real stick on the emulated one, take no notice.  Every program starts
// with STICK_ANY on both sticks.
void stick_ask(int16_t stick, int16_t move);

// ---------------------------------------------------------------------------
// Mouse driver (software interrupt 0x33).  The block goes in with the
// registers the service needs and comes back with the registers it returns.
struct MouseRegs {
    uint16_t ax;
    uint16_t bx;
    uint16_t cx;
    uint16_t dx;
};
void mouse_call(MouseRegs* regs);

// ---------------------------------------------------------------------------
// What the game port follows, in words for a line that tells the person:
// "game port" on a PC; on Linux the pad's name, "demo stick", "js_event file
// NAME" or that no pad is plugged in; in the page the pad's name, the demo
// stick or that no pad is connected.  Written into `text` (`size` at least
// 1) as printable ASCII, cut to size - 1 characters and NUL-terminated; as
// things stand when it is called.
void pc_stick_source(char* text, uint16_t size);

// ---------------------------------------------------------------------------
// Program entry.  A program's `main` hands its own entry routine to
// `pc_start`, which readies the machine (on Linux: the terminal, the joystick
// and the emulated devices), runs it and gives the machine back.  Returns the
// entry routine's exit status.
int pc_start(int (*entry)(int argc, char** argv), int argc, char** argv);
// 1 when somebody at a keyboard and screen can answer the program (on Linux:
// a terminal can be had), 0 when nothing ever could, so that a program made
// only of questions can say so instead of waiting for ever.
int16_t pc_can_ask(void);

#endif
