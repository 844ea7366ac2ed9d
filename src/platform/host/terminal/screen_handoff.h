// What one program of the suite hands the next it starts.
//
// On DOS a program started by another finds the video memory, the cursor
// and the keyboard buffer as its caller left them: the setup's window opens
// over the shell's menu, and keys typed while the shell started it are the
// setup's to read.  On Linux each program is a process with an emulated PC
// of its own, so the caller hands these on in an anonymous file whose
// descriptor the started program finds in RF_SCREEN_FD:
//   - the video memory and the cursor, taken as the started program's own;
//   - the keys the caller had read from the terminal and not used (BIOS
//     codes, and bytes of a sequence not yet complete), which the started
//     program reads before anything the terminal still holds; as it ends it
//     writes the keys it read and did not use back into the same file, for
//     its caller to read first in turn;
//   - the terminal modes the started program gives back at its very end:
//     the caller's own (no echo, no line editing) for a caller that waits,
//     so that nothing typed meanwhile shows or waits for a line, or the
//     modes the terminal was found in for one that replaces itself;
//   - small records other parts of the front end hand on (handoff_offer).
// A program that replaces itself hands its successor the file it was handed
// itself, so that the keys its successor leaves go back to the program that
// waits for it.
#ifndef HOST_TERMINAL_SCREEN_HANDOFF_H
#define HOST_TERMINAL_SCREEN_HANDOFF_H

#include <termios.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/pc/machine.h"

namespace host {

// Keys on their way between programs: BIOS codes, oldest first, then bytes
// read from the terminal that were not yet keys.
struct HandedKeys {
    static constexpr std::size_t kMaxKeys = 96;
    static constexpr std::size_t kMaxBytes = 4096;
    std::vector<uint16_t> codes;
    std::string bytes;
    bool empty() const { return codes.empty() && bytes.empty(); }
};

// The records one program hands the next beside the screen and the keys;
// each holds at most kMaxRecordBytes bytes.
enum HandoffTag : uint8_t {
    HANDOFF_TERMINAL_PROBE = 1,  // what the terminal answered to the probe at start
};
constexpr std::size_t kMaxRecordBytes = 255;

// While alive, the machine's screen, `keys` and the records offered are
// handed to a program started; `modes` are the terminal modes it gives back
// at its end (null: none handed, it keeps what it finds).  `replacing`: the
// program started replaces this one.
class ScreenHandoff {
public:
    ScreenHandoff(const Machine& m, const HandedKeys& keys, const struct termios* modes, bool replacing);
    ~ScreenHandoff();
    ScreenHandoff(const ScreenHandoff&) = delete;
    ScreenHandoff& operator=(const ScreenHandoff&) = delete;

    // Once the program started has ended (or could not start): the keys it
    // left, or those offered when it never took them.  False when it took
    // them and left nothing (it was ended before it could).
    bool left_keys(HandedKeys& keys) const;

private:
    int fd_ = -1;
    bool own_ = false;  // made here, not the one this process was handed
};

// Takes what a caller handed on, if anything: the screen and cursor into
// `m`, the rest kept for handoff_keys, handoff_modes and handoff_handed.
// True when taken.  Anything but a handed-on file under RF_SCREEN_FD is
// left alone (neither read nor closed).
bool take_handed_screen(Machine& m);
// The keys the caller handed on (once; later calls give none).
HandedKeys handoff_keys();
// The terminal modes to give back at the end, when the caller handed any.
bool handoff_modes(struct termios& modes);
// Hands the caller the keys this program read and did not use; once, as
// it ends.  Nothing when no caller handed anything on.
void handoff_leave(const HandedKeys& keys);

// Hands `bytes` (at most kMaxRecordBytes) under `tag` to every program
// started from now on; and what the caller handed under `tag`.
void handoff_offer(HandoffTag tag, const std::string& bytes);
bool handoff_handed(HandoffTag tag, std::string& bytes);

}  // namespace host

#endif
