// Fuzzing the terminal input parser: any bytes from the terminal, read in any
// pieces.
//
// Checked, for every input:
// - every key is one the BIOS can produce on the US layout (a table of the
//   layout written out here, not the keymap the parser uses), and every
//   mouse report is on a cell (column and row 0 or more) with a button 0-3,
//   giving driver button bits of left, right and middle only; every answer
//   to a cursor position request is below the top row;
// - the parser reads only what it was given and gives back only the byte it
//   read last, never more than it read;
// - every event takes at least one byte, so the events end;
// - the events do not depend on how the bytes are split into reads, as long
//   as the rest of a sequence comes within the wait;
// - a pause ends whatever came before it: a key typed after a pause is never
//   swallowed by an unfinished sequence;
// - a code page 437 glyph from 0x80 up, typed as the UTF-8 of its Unicode
//   character, is the key of its code (a round trip through the front ends'
//   shared table); the control codes' symbols and characters beyond the
//   16-bit plane type nothing.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/common/cp437.h"
#include "platform/host/terminal/term_input.h"

namespace {

// The bytes of the input, with the places where one read ends and the next
// begins.  At a read's end, get(0) finds nothing yet; a longer wait gets the
// next read's first byte, unless the end is a pause, which outlasts any wait.
class Source : public host::ByteSource {
public:
    Source(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    std::vector<size_t> ends;    // positions where a read ends, ascending
    std::vector<bool> pauses;    // for each end, whether it is a pause

    int get(int wait_ms) override {
        CHECK(wait_ms >= 0);
        if (at_ == size_) return -1;
        if (end_ < ends.size() && at_ == ends[end_]) {
            if (wait_ms == 0 || pauses[end_]) return -1;
            ++end_;  // it came in time
        }
        return data_[at_++];
    }
    void unget(uint8_t byte) override {
        CHECK(at_ > taken_back_floor_);  // never more than it read
        CHECK(data_[at_ - 1] == byte);   // only what it read last
        --at_;
    }
    // Between two calls of next(): what was read before cannot be given back.
    void settle() { taken_back_floor_ = at_; }
    // Lets the next read in once the parser has found nothing more.
    bool next_read() {
        if (end_ < ends.size() && at_ == ends[end_]) {
            ++end_;
            return true;
        }
        return false;
    }
    size_t at() const { return at_; }
    bool done() const { return at_ == size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0, end_ = 0, taken_back_floor_ = 0;
};

// The key codes a PC's BIOS gives on the US layout.
bool bios_key(uint16_t code) {
    uint8_t scan = static_cast<uint8_t>(code >> 8), ch = static_cast<uint8_t>(code & 0xFF);
    if (code == 0) return false;
    // A character typed on the keypad with Alt held: any, scan code 0.
    if (scan == 0) return true;
    if (ch == 0) {
        // Extended keys: function, cursor and editing keys, and Alt or Ctrl
        // with a key.  Not the shift keys, locks, or keys that have no
        // extended code of their own.
        static const uint8_t none[] = {0x1D, 0x2A, 0x36, 0x38, 0x39, 0x3A, 0x45, 0x46};
        if (scan > 0xA6) return false;
        if (scan >= 0x02 && scan <= 0x0D) return scan == 0x03;  // Ctrl+2; Alt+digits are 0x78-0x83
        for (uint8_t n : none) {
            if (scan == n) return false;
        }
        return true;
    }
    // A key and the character it gives, unshifted, shifted or with Ctrl.
    struct Key {
        uint8_t scan;
        const char* chars;
    };
    static const Key keys[] = {
        {0x02, "1!"}, {0x03, "2@"}, {0x04, "3#"}, {0x05, "4$"}, {0x06, "5%"}, {0x07, "6^\x1E"},
        {0x08, "7&"}, {0x09, "8*"}, {0x0A, "9("}, {0x0B, "0)"}, {0x0C, "-_\x1F"}, {0x0D, "=+"},
        {0x10, "qQ"}, {0x11, "wW"}, {0x12, "eE"}, {0x13, "rR"}, {0x14, "tT"}, {0x15, "yY"},
        {0x16, "uU"}, {0x17, "iI"}, {0x18, "oO"}, {0x19, "pP"}, {0x1A, "[{\x1B"}, {0x1B, "]}\x1D"},
        {0x1E, "aA"}, {0x1F, "sS"}, {0x20, "dD"}, {0x21, "fF"}, {0x22, "gG"}, {0x23, "hH"},
        {0x24, "jJ"}, {0x25, "kK"}, {0x26, "lL"}, {0x27, ";:"}, {0x28, "'\""}, {0x29, "`~"},
        {0x2B, "\\|\x1C"}, {0x2C, "zZ"}, {0x2D, "xX"}, {0x2E, "cC"}, {0x2F, "vV"}, {0x30, "bB"},
        {0x31, "nN"}, {0x32, "mM"}, {0x33, ",<"}, {0x34, ".>"}, {0x35, "/?"}, {0x39, " "},
        {0x01, "\x1B"}, {0x0E, "\x08\x7F"}, {0x0F, "\x09"}, {0x1C, "\x0D\x0A"}, {0x37, "*"},
        {0x4A, "-"}, {0x4E, "+"}, {0x47, "7"}, {0x48, "8"}, {0x49, "9"}, {0x4B, "4"}, {0x4C, "5"},
        {0x4D, "6"}, {0x4F, "1"}, {0x50, "2"}, {0x51, "3"}, {0x52, "0"}, {0x53, "."},
    };
    for (const Key& k : keys) {
        if (k.scan != scan) continue;
        for (const char* c = k.chars; *c; ++c) {
            if (static_cast<uint8_t>(*c) == ch) return true;
        }
        // Ctrl with a letter: the letter's place in the alphabet.
        uint8_t letter = static_cast<uint8_t>(k.chars[0]);
        if (letter >= 'a' && letter <= 'z' && ch == letter - 'a' + 1) return true;
        return false;
    }
    return false;
}

struct Event {
    host::InputEvent e;
    bool operator==(const Event& o) const {
        return e.kind == o.e.kind && e.key == o.e.key && e.column == o.e.column && e.row == o.e.row &&
               e.button == o.e.button && e.release == o.e.release && e.motion == o.e.motion &&
               e.wheel == o.e.wheel;
    }
};

void check_event(const host::InputEvent& e) {
    if (e.kind == host::InputEvent::KEY) {
        CHECK(bios_key(e.key));
    } else if (e.kind == host::InputEvent::POSITION) {
        // Never on the top row, where CSI 1;m R is F3 with a modifier.
        CHECK(e.row >= 1 && e.column >= 0);
    } else {
        CHECK(e.kind == host::InputEvent::MOUSE);
        CHECK(e.column >= 0 && e.row >= 0);
        CHECK(e.button >= 0 && e.button <= 3);
        for (uint16_t before : {0, 1, 2, 4, 7}) CHECK((host::mouse_buttons_after(e, before) & ~7u) == 0);
    }
}

// Every event the parser gives for the whole source, read after read.
std::vector<Event> parse(Source& in) {
    host::InputParser parser;
    std::vector<Event> out;
    for (;;) {
        in.settle();
        size_t before = in.at();
        Event ev;
        if (parser.next(in, ev.e)) {
            CHECK(in.at() > before);  // every event takes a byte
            check_event(ev.e);
            out.push_back(ev);
            continue;
        }
        if (in.done()) break;
        if (!in.next_read()) {
            // Nothing more for now although bytes are left: only at a read's end.
            finding("the parser stopped before the end of what was there");
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks where reads end; the rest are the terminal's bytes.
    uint32_t seed = data[0];
    const uint8_t* bytes = data + 1;
    size_t n = size - 1;

    Source whole(bytes, n);
    std::vector<Event> all = parse(whole);

    Source pieces(bytes, n);
    for (size_t at = 1; at < n; ++at) {
        if (mix(seed * 7919u + static_cast<uint32_t>(at)) % 4 == 0) {
            pieces.ends.push_back(at);
            pieces.pauses.push_back(false);
        }
    }
    CHECK(parse(pieces) == all);

    // Whatever came before, a pause and then "x" ends with the key x.
    std::vector<uint8_t> then(bytes, bytes + n);
    then.push_back('x');
    Source paused(then.data(), then.size());
    paused.ends.push_back(n);
    paused.pauses.push_back(true);
    std::vector<Event> events = parse(paused);
    CHECK(!events.empty());
    CHECK(events.back().e.kind == host::InputEvent::KEY && events.back().e.key == 0x2D78);

    // The glyph of the first byte's code, typed as the UTF-8 of its Unicode
    // character: from 0x80 up it is the key of that code alone; the symbols
    // that the control codes and 0x7F show are no characters one types.
    uint8_t code = data[0];
    std::string utf;
    append_utf8(utf, cp437_to_unicode(code));
    Source glyph(reinterpret_cast<const uint8_t*>(utf.data()), utf.size());
    std::vector<Event> typed = parse(glyph);
    if (code >= 0x80) {
        CHECK(typed.size() == 1 && typed[0].e.kind == host::InputEvent::KEY && typed[0].e.key == code);
    } else if (code < 0x20 && code != 0) {
        CHECK(typed.empty());
    } else if (code == 0x7F) {
        CHECK(typed.empty());
    }
    // Nor is a character beyond the 16-bit plane, in its 4-byte spelling.
    std::string far;
    append_utf8(far, 0x10000 + static_cast<char32_t>(mix(seed) % 0x100000));
    CHECK(far.size() == 4);
    Source beyond(reinterpret_cast<const uint8_t*>(far.data()), far.size());
    CHECK(parse(beyond).empty());
    return 0;
}
