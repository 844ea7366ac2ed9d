// What the terminal can do, from its terminfo entry (ncurses' libtinfo), and
// the choices that follow from it and from the environment: the colour mode,
// the character set, xterm's mouse reporting.
#ifndef HOST_TERMINFO_H
#define HOST_TERMINFO_H

#include <string>

namespace host {

// How colours reach the terminal, from the best to the least.
enum class Palette {
    MONO,       // no colours: bold for bright text, reverse video for light backgrounds
    ANSI16,     // the 16 ANSI colours (8 and bold on an 8-colour terminal that is not xterm-like)
    C256,       // the standard 256-colour palette's cube and grey ramp
    TRUECOLOR,  // the exact CGA/VGA colours
};

// The sequences the presenter writes.  Parameterised ones are terminfo
// formats, expanded with expand(); every string has its padding taken out.
// An empty string is a capability the terminal lacks.
struct TermCaps {
    std::string name;  // the entry's name, as TERM gave it
    std::string cup, clear, sgr0, setaf, setab, bold, rev, blink;
    std::string smcup, rmcup, civis, cnorm, rmam, smam;
    std::string rep, ech, el;
    std::string smacs, rmacs, enacs;
    // The window title (the entry's status line to and from, where it has
    // one that stands for the title: hs).
    std::string tsl, fsl;
    bool status_line_title = false;
    bool bce = false;         // erasing fills with the current background
    int colors = 0;           // 0 when the entry has none
    bool direct = false;      // the entry says 24-bit colour (RGB or Tc)
    bool xterm_like = false;    // xterm's bright colours (90-97) work
    bool xterm_mouse = false;   // xterm's mouse reporting works (modes 1000, 1003, 1006)
    // The alternate character set: for each VT100 line-drawing character
    // (the keys of acsc), what to send while it is selected; 0 when absent.
    char acs[128] = {};

    bool can_address() const { return !cup.empty(); }
    bool has_acs(char vt100) const { return !smacs.empty() && acs[static_cast<unsigned char>(vt100) & 0x7F] != 0; }
};

// Reads `term`'s entry.  False, with the reason in `why`, when there is no
// usable entry or the terminal cannot place the cursor (TERM=dumb).
bool load_caps(const char* term, TermCaps& caps, std::string& why);

// A terminfo format with its parameters filled in, padding taken out.
std::string expand(const std::string& format, int p1, int p2 = 0);

// RF_COLORS (truecolor, 256, 16 or mono) when it is set to one of those;
// else 24-bit when COLORTERM says truecolor or 24bit or the entry says so;
// else 256 colours when the entry has them, 16 with 8 or more, mono below.
Palette choose_palette(const TermCaps& caps, const char* rf_colors, const char* colorterm);

// Whether the locale's character set (LC_CTYPE from the environment) is UTF-8.
bool locale_is_utf8();

}  // namespace host

#endif
