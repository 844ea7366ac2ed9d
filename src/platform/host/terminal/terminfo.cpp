#include "platform/host/terminal/terminfo.h"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>
#include <locale.h>

#include <cerrno>
#include <cstring>

// term.h defines a macro for every capability's long name; it stays in this file.
#include <curses.h>
#include <term.h>

namespace host {

namespace {

// Padding ($<5>, $<2/>, $<50*>) is for terminals that need time; a
// terminal emulator does not, and the bytes would show.
std::string without_padding(const char* s) {
    std::string out;
    for (const char* p = s; *p; ++p) {
        // For "ab$<5>c", p jumps to the '>' and the loop's own step passes it, leaving "abc". A
        // "$<" that is never closed is copied as ordinary text.
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end) {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

std::string str(const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    // Null means the capability is absent, -1 that the name is no string capability; both become
    // empty, so callers need only test empty().
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return std::string();
    return without_padding(s);
}

bool flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

bool starts_with(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

}  // namespace

bool load_caps(const char* term, TermCaps& caps, std::string& why) {
    caps = TermCaps();
    if (!term || !*term) {
        why = "TERM is not set, so what the terminal can do is unknown; set it to the terminal's type, such as xterm";
        return false;
    }
    caps.name = term;
    int err = 0;
    // The descriptor only matters for the size, which is asked elsewhere.
    if (setupterm(const_cast<char*>(term), -1, &err) != OK) {
        // The entry may be there but not readable for want of a descriptor.
        int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (probe < 0 && (errno == EMFILE || errno == ENFILE)) {
            why = "the terminfo database could not be opened: too many open files";
            return false;
        }
        if (probe >= 0) close(probe);
        why = "the terminal type \"" + caps.name +
              "\" is not in the terminfo database; set TERM to the terminal's type, such as xterm";
        return false;
    }
    caps.cup = str("cup");
    caps.clear = str("clear");
    caps.sgr0 = str("sgr0");
    caps.setaf = str("setaf");
    caps.setab = str("setab");
    caps.bold = str("bold");
    caps.rev = str("rev");
    caps.blink = str("blink");
    caps.smcup = str("smcup");
    caps.rmcup = str("rmcup");
    caps.civis = str("civis");
    caps.cnorm = str("cnorm");
    caps.rmam = str("rmam");
    caps.smam = str("smam");
    caps.rep = str("rep");
    caps.ech = str("ech");
    caps.el = str("el");
    caps.smacs = str("smacs");
    caps.rmacs = str("rmacs");
    caps.enacs = str("enacs");
    caps.tsl = str("tsl");
    caps.fsl = str("fsl");
    caps.status_line_title = flag("hs");
    caps.bce = flag("bce");
    int n = tigetnum(const_cast<char*>("colors"));
    caps.colors = n > 0 ? n : 0;
    if (caps.setaf.empty() || caps.setab.empty()) caps.colors = 0;
    caps.direct = flag("RGB") || flag("Tc");
    std::string acsc = str("acsc");
    for (std::size_t i = 0; i + 1 < acsc.size(); i += 2)
        caps.acs[static_cast<unsigned char>(acsc[i]) & 0x7F] = acsc[i + 1];
    // xterm's own entries announce its SGR mouse; terminals that follow
    // xterm in their colours and mouse go by its name or by their own names.
    std::string kmous = str("kmous");
    caps.xterm_like = kmous == "\x1b[<" || !str("XM").empty();
    for (const char* prefix : {"xterm", "tmux", "screen", "rxvt", "vte", "alacritty", "foot", "kitty"})
        if (starts_with(caps.name, prefix)) caps.xterm_like = true;
    // The mouse: there too, and wherever the entry has a key for mouse
    // reports (st, rxvt-unicode, ...), but for the Linux console's entries,
    // which list one though the console sends no xterm reports.
    caps.xterm_mouse = (caps.xterm_like || !kmous.empty()) && !starts_with(caps.name, "linux");
    del_curterm(cur_term);
    cur_term = nullptr;
    if (!caps.can_address()) {
        why = "the terminal (TERM=" + caps.name + ") cannot place the cursor; run it in one that can, such as xterm";
        return false;
    }
    return true;
}

// With the format "\x1b[%i%p1%d;%p2%dH", 4 and 9 give "\x1b[5;10H", as %i counts from one.
std::string expand(const std::string& format, int p1, int p2) {
    if (format.empty()) return std::string();
    const char* s = tiparm(format.c_str(), p1, p2);
    return s ? without_padding(s) : std::string();
}

Palette choose_palette(const TermCaps& caps, const char* rf_colors, const char* colorterm) {
    if (rf_colors) {
        if (std::strcmp(rf_colors, "truecolor") == 0) return Palette::TRUECOLOR;
        if (std::strcmp(rf_colors, "256") == 0) return Palette::C256;
        if (std::strcmp(rf_colors, "16") == 0) return Palette::ANSI16;
        if (std::strcmp(rf_colors, "mono") == 0) return Palette::MONO;
    }
    // COLORTERM-style hints count only when the entry has colour: with 0 colours and no direct
    // flag, "truecolor" still ends as MONO.
    if (caps.colors >= 8 || caps.direct) {
        if (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
            return Palette::TRUECOLOR;
        if (caps.direct) return Palette::TRUECOLOR;
    }
    if (caps.colors >= 256) return Palette::C256;
    if (caps.colors >= 8) return Palette::ANSI16;
    return Palette::MONO;
}

bool locale_is_utf8() {
    // Until this adopts the environment's locale the process is in the "C" locale, and the codeset
    // asked for next would be that one's.
    setlocale(LC_CTYPE, "");
    const char* set = nl_langinfo(CODESET);
    return set && (strcasecmp(set, "UTF-8") == 0 || strcasecmp(set, "utf8") == 0);
}

}  // namespace host
