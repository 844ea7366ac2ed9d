/*
 * Builds one string that makes the terminal show which kinds of glyph it repeats, judges the
 * cursor positions it reports, and packs the verdict as text for other programs. Bit k stands for
 * kind k throughout: asked, seen and handed over.
 */
#include "platform/host/terminal/rep_probe.h"

#include <cstdio>
#include <cstdlib>

namespace host {

namespace {
constexpr int kFirstRow = 1;  // 0-based: the top row's answers look like F3 with a modifier
constexpr int kCopies = 4;    // the sample, then three more by the repeat
}  // namespace

RepProbe rep_probe_request(Presenter& p) {
    RepProbe probe;
    const TermCaps& caps = p.display().caps;
    if (caps.rep.empty()) return probe;
    p.invalidate();
    for (int k = 0; k < REP_KINDS; ++k) {
        std::string ask = expand(caps.cup, kFirstRow + k, 0);
        // A kind the presenter gives no repeat for adds neither bytes nor an expected answer.
        if (!p.repeat(ask, rep_sample(k), kCopies)) continue;
        probe.request += ask + "\x1b[6n";
        probe.asked |= 1u << k;
        ++probe.answers;
    }
    if (probe.asked == 0) return probe;
    p.end_glyphs(probe.request);
    probe.request += caps.sgr0 + caps.clear;
    p.invalidate();
    return probe;
}

unsigned rep_probe_result(const RepProbe& probe, const std::vector<InputEvent>& answers) {
    unsigned kinds = 0;
    for (const InputEvent& e : answers) {
        int k = e.row - kFirstRow;
        if (e.kind != InputEvent::POSITION || k < 0 || k >= REP_KINDS || !(probe.asked & (1u << k))) continue;
        // A reply of CSI 2;5R is parsed to row 1, column 4: four copies, so bit 0 is set. Column 1
        // means the repeat was ignored; a missing reply also leaves the bit clear.
        if (e.column == kCopies) kinds |= 1u << k;
    }
    return kinds;
}

std::string rep_handover(unsigned long device, const std::string& term, bool utf8, unsigned kinds) {
    char head[64];
    std::snprintf(head, sizeof head, "%u:%lx:%d:", kinds, device, utf8 ? 1 : 0);
    return head + term;
}

bool rep_handed_over(const char* value, unsigned long device, const std::string& term, bool utf8, unsigned& kinds) {
    if (!value) return false;
    char* end = nullptr;
    unsigned long k = std::strtoul(value, &end, 10);
    if (end == value || *end != ':' || k >= (1u << REP_KINDS)) return false;
    const char* p = end + 1;
    unsigned long d = std::strtoul(p, &end, 16);
    if (end == p || *end != ':' || d != device) return false;
    p = end + 1;
    if ((p[0] != '0' && p[0] != '1') || p[1] != ':' || (p[0] == '1') != utf8) return false;
    // The entry's name comes last and is compared whole, so it may hold colons itself; kinds is
    // written only once everything has matched.
    if (term != p + 2) return false;
    kinds = static_cast<unsigned>(k);
    return true;
}

}  // namespace host
