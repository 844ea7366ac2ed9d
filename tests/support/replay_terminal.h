// A terminal emulator for the tests (libvterm): bytes a program wrote are
// replayed into its cells, and what it answers (cursor position reports) is
// kept for the program.  It honours REP (CSI n b) unless told to be one of
// the terminals that ignore it, which parse the sequence and do nothing.
#ifndef SUPPORT_REPLAY_TERMINAL_H
#define SUPPORT_REPLAY_TERMINAL_H

#include <string>

struct VTerm;
struct VTermScreen;

namespace testterm {

class ReplayTerminal {
public:
    ReplayTerminal(int columns, int rows, bool honours_rep = true, bool utf8 = true);
    ~ReplayTerminal();
    ReplayTerminal(const ReplayTerminal&) = delete;
    ReplayTerminal& operator=(const ReplayTerminal&) = delete;

    void feed(const std::string& bytes);
    // What the terminal has sent back since the last call.
    std::string take_answers();
    // One row as UTF-8, blank cells as spaces, trailing blanks kept.
    std::string row(int r) const;
    // A cell's character, 0 for a blank.
    char32_t glyph(int row, int column) const;
    int columns() const { return columns_; }
    int rows() const { return rows_; }

private:
    VTerm* vt_;
    VTermScreen* screen_;
    int columns_, rows_;
    bool rep_;
    std::string pending_;  // the start of an escape sequence cut off by a feed
    std::string answers_;
};

}  // namespace testterm

#endif
