// Whether the terminal repeats what REP (CSI n b) asks for, seen rather
// than taken from its entry: entries list REP for terminals that ignore it
// (rxvt-unicode under TERM=xterm, GNU screen under xterm-256color), and
// some repeat ASCII only.
//
// For each kind of glyph (presenter.h's REP_*), on a row of its own from
// the second one down: the kind's sample glyph, a repeat of it three times
// more and a cursor position request.  A terminal that repeats it answers
// with the cursor behind the four; one that does not, behind the first.
// Then what was drawn is cleared.  The kinds go on to the programs a program
// starts (the hand-over below), so a terminal is probed once a run.
#ifndef HOST_REP_PROBE_H
#define HOST_REP_PROBE_H

#include <string>
#include <vector>

#include "platform/host/terminal/presenter.h"
#include "platform/host/terminal/term_input.h"

namespace host {

// The kinds of glyph asked about and the bytes that ask.  asked is 0, and
// nothing is to be written, where the entry has no repeat.
struct RepProbe {
    unsigned asked = 0;
    int answers = 0;  // how many answers to wait for
    std::string request;
};
// Made with the presenter's own glyphs and repeats, which it leaves with
// its shadow unknown (the next frame is drawn in full).
RepProbe rep_probe_request(Presenter& presenter);
// The kinds the answers (POSITION events, in any order) show repeated.
unsigned rep_probe_result(const RepProbe& probe, const std::vector<InputEvent>& answers);

// The hand-over to the programs started (a record of the screen hand-over,
// screen_handoff.h): the kinds with what they were seen on (the terminal
// device, the entry and the locale's character set), so that a program on
// another terminal, or with another entry, probes for itself.
std::string rep_handover(unsigned long device, const std::string& term, bool utf8, unsigned kinds);
// The kinds handed over, when `value` was made for this device, entry and
// character set.
bool rep_handed_over(const char* value, unsigned long device, const std::string& term, bool utf8, unsigned& kinds);

}  // namespace host

#endif
