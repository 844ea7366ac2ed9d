/*
 * Copies the variables between the link markers out to a byte vector and back, so that programs
 * sharing one memory can each have their own values. program_state_start() takes the first copy,
 * which program_state_fresh() puts back before a program runs. A saved copy holds the initialised
 * range first and the zeroed range right after it.
 */
#include "platform/web/program_state.h"

#include <string.h>

extern "C" {
extern char rf_state_data_begin[1], rf_state_data_end[1], rf_state_bss_begin[1], rf_state_bss_end[1];
}

namespace web {

namespace {

struct Range {
    unsigned char* at;
    size_t size;
};

Range data_range() {
    // One past the marker, which is a byte of its own; if the end marker does not lie beyond that,
    // the range counts as empty.
    unsigned char* from = reinterpret_cast<unsigned char*>(rf_state_data_begin) + 1;
    unsigned char* to = reinterpret_cast<unsigned char*>(rf_state_data_end);
    return {from, to > from ? static_cast<size_t>(to - from) : 0};
}

Range bss_range() {
    unsigned char* from = reinterpret_cast<unsigned char*>(rf_state_bss_begin) + 1;
    unsigned char* to = reinterpret_cast<unsigned char*>(rf_state_bss_end);
    return {from, to > from ? static_cast<size_t>(to - from) : 0};
}

std::vector<unsigned char> g_loaded;
bool g_started = false;

}  // namespace

std::vector<unsigned char> program_state_save() {
    Range d = data_range(), b = bss_range();
    std::vector<unsigned char> out(d.size + b.size);
    if (d.size) memcpy(out.data(), d.at, d.size);
    if (b.size) memcpy(out.data() + d.size, b.at, b.size);
    return out;
}

void program_state_restore(const std::vector<unsigned char>& saved) {
    Range d = data_range(), b = bss_range();
    // A copy of another size is ignored whole, as is the still empty g_loaded when the ranges hold
    // anything.
    if (saved.size() != d.size + b.size) return;
    if (d.size) memcpy(d.at, saved.data(), d.size);
    if (b.size) memcpy(b.at, saved.data() + d.size, b.size);
}

void program_state_start() {
    if (g_started) return;
    g_started = true;
    g_loaded = program_state_save();
}

void program_state_fresh() { program_state_restore(g_loaded); }

bool program_state_covers(const void* p, size_t size) {
    const unsigned char* c = static_cast<const unsigned char*>(p);
    for (Range r : {data_range(), bss_range()})
        if (c >= r.at && c + size <= r.at + r.size) return true;
    return false;
}

}  // namespace web
