// TICKRUN out event... - program arg...: runs a program with a timer-tick
// hook that copies the screen and types keys while the program runs, for
// looking at screens that only exist until a key is pressed.
//
// Events: "S<n>" copies text page 0 at tick n (about 55 ms a tick), "K<n>=<hex>"
// puts the key code into the keyboard buffer at tick n, and "L<n>" keeps the
// screen as it was between n and 2n ticks before the program ended (a copy
// every n ticks, into two pages by turns), for a program whose end comes
// when a run in a window gets there.  At most eight events and four pages of
// snapshots (an L takes two), one L, four program arguments.  After the
// program has ended, `out` holds 'T', 1 when the program started (else 0),
// its exit status, the number of snapshots, then the snapshots in the order
// of their events, 4000 bytes each.
#include <string.h>

#include "platform/dos/regs.h"
#include "platform/platform.h"

struct TickEvent {
    uint16_t tick, kind, arg;  // six bytes, as tick.S walks them
};

extern "C" {
volatile uint16_t tick_count;
volatile uint16_t tick_event_count;
TickEvent tick_events[8];
// The L event's two pages and the one it copies into next.
uint16_t tick_last_page[2];
volatile uint16_t tick_last_turn;
uint16_t tick_old[2];
void tick_handler(void);
}

static uint8_t snapshots[4][VID_PAGE_BYTES];

static bool parse_number(const char*& p, uint16_t base, uint16_t* value) {
    uint16_t v = 0;
    const char* start = p;
    for (;; ++p) {
        char c = *p;
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
        if (d >= base) break;
        v = static_cast<uint16_t>(v * base + d);
    }
    *value = v;
    return p != start;
}

static void set_tick_vector(uint16_t offset, uint16_t segment) {
    irq_disable();
    far_pokew(0, 0x1C * 4, offset);
    far_pokew(0, 0x1C * 4 + 2, segment);
    irq_enable();
}

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    int i = 2;
    int snaps = 0;
    int last = -1;  // the L event's first page
    for (; i < argc && strcmp(argv[i], "-") != 0; ++i) {
        const char* p = argv[i] + 1;
        TickEvent e{};
        if (tick_event_count == 8 || !parse_number(p, 10, &e.tick)) return 2;
        if (argv[i][0] == 'S' && *p == '\0' && snaps < 4) {
            e.kind = 1;
            e.arg = dos_offset(snapshots[snaps++]);
        } else if (argv[i][0] == 'L' && *p == '\0' && e.tick > 0 && last < 0 && snaps < 3) {
            e.kind = 3;
            e.arg = e.tick;
            last = snaps;
            tick_last_page[0] = dos_offset(snapshots[snaps++]);
            tick_last_page[1] = dos_offset(snapshots[snaps++]);
        } else if (argv[i][0] == 'K' && *p++ == '=' && parse_number(p, 16, &e.arg) && *p == '\0') {
            e.kind = 2;
        } else {
            return 2;
        }
        tick_events[tick_event_count] = e;
        tick_event_count = static_cast<uint16_t>(tick_event_count + 1);
    }
    if (i + 1 >= argc) return 2;
    const char* program = argv[i + 1];
    const char* args[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    for (int a = 0; a < 4 && i + 2 + a < argc; ++a) args[a] = argv[i + 2 + a];

    tick_old[0] = far_peekw(0, 0x1C * 4);
    tick_old[1] = far_peekw(0, 0x1C * 4 + 2);
    set_tick_vector(dos_offset(reinterpret_cast<const void*>(&tick_handler)), dos_segment());
    int16_t status = run_program(RUN_WAIT, program, program, args[0], args[1], args[2], args[3], nullptr);
    set_tick_vector(tick_old[0], tick_old[1]);

    uint8_t header[4] = {'T', static_cast<uint8_t>(status >= 0), static_cast<uint8_t>(status),
                         static_cast<uint8_t>(last < 0 ? snaps : snaps - 1)};
    int16_t h = dos_open(argv[1], "wb");
    if (h < 0) return 1;
    bool ok = dos_write(h, header, 4) == 4;
    for (int s = 0; s < snaps; ++s) {
        if (s == last + 1 && last >= 0) continue;
        // Of the L event's pages, the one copied before the last copy.
        const uint8_t* page = s == last ? snapshots[last + tick_last_turn] : snapshots[s];
        ok = dos_write(h, page, VID_PAGE_BYTES) == VID_PAGE_BYTES && ok;
    }
    return dos_close(h) == 0 && ok ? 0 : 1;
}
