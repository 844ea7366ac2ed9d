// The modules' variables, one copy a program, as each program has its own
// memory on DOS.  The page links the modules' objects between the markers of
// state_begin.cpp and state_end.cpp, so that their initialised and their
// zeroed variables lie in two known ranges; a program starts on those
// ranges as they were when the page was loaded, and a program that waits
// for another gets its own back when the other ends.
#ifndef WEB_PROGRAM_STATE_H
#define WEB_PROGRAM_STATE_H

#include <stddef.h>

#include <vector>

namespace web {

// Takes the load-time copy; call before any program runs.
void program_state_start();
// The modules' variables as they are now, and put back.
std::vector<unsigned char> program_state_save();
void program_state_restore(const std::vector<unsigned char>& saved);
// The modules' variables as the page was loaded.
void program_state_fresh();
// Whether `size` bytes at `p` lie in the ranges kept: what the page checks
// of a few of the modules' variables, to know that the link put them there.
bool program_state_covers(const void* p, size_t size);

}  // namespace web

#endif
