// Terminal input: bytes as terminals (tmux included) send them, turned into
// BIOS key codes and mouse reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codes.h"
#include "platform/host/terminal/term_input.h"
#include "support/string_source.h"

using host::InputEvent;
using host::InputParser;
using host::StringSource;

namespace {

// Runs a fresh parser over the bytes until they give no more events, so no state passes from one
// case to the next. An empty StringSource answers -1 at once, so a lone Esc at the end is settled
// without any time passing.
std::vector<uint16_t> keys_of(const std::string& bytes) {
    StringSource in(bytes);
    InputParser p;
    InputEvent e;
    std::vector<uint16_t> keys;
    // A dropped sequence must not end this loop: in "\x1b[99~\x1b[?1;2cq" the parser has to go
    // past both sequences within one call to reach the q.
    while (p.next(in, e)) {
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(e.kind, InputEvent::KEY) << "for " << testing::PrintToString(bytes);
        keys.push_back(e.key);
    }
    // Bytes that give no key must be consumed too, so a case that expects few keys cannot pass by
    // stopping early.
    EXPECT_TRUE(in.empty());
    return keys;
}

// A key code holds the scan code in its high byte and the character in its low one: 0x1E61 is scan
// 0x1E with 'a' (0x61). Alt+x has character 0, hence 0x2D00.
struct KeyCase {
    const char* what;
    std::string bytes;
    std::vector<uint16_t> keys;
};

}  // namespace

TEST(TermInput, BytesBecomeBiosKeyCodes) {
    // Literals such as "\x1b" "5" are split because a hex escape takes in every hex digit that
    // follows it.
    const KeyCase cases[] = {
        {"letters and digits", "aZ1", {0x1E61, 0x2C5A, 0x0231}},
        {"punctuation", " ;/`", {0x3920, 0x273B, 0x352F, 0x2960}},
        {"enter", "\r", {KEY_ENTER}},
        {"lone esc", "\x1b", {KEY_ESC}},
        {"esc esc", "\x1b\x1b", {KEY_ESC, KEY_ESC}},
        {"backspace as 0x7f and 0x08", "\x7f\x08", {KEY_BACKSPACE, KEY_BACKSPACE}},
        {"tab and shift+tab", "\t\x1b[Z", {KEY_TAB, 0x0F00}},
        {"arrows, normal mode", "\x1b[A\x1b[B\x1b[D\x1b[C", {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT}},
        {"arrows, application mode", "\x1bOA\x1bOB\x1bOD\x1bOC", {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT}},
        {"modified arrow is the arrow", "\x1b[1;5A", {KEY_UP}},
        {"home and end, every form", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
         {KEY_HOME, KEY_END, KEY_HOME, KEY_END, KEY_HOME, KEY_END, KEY_HOME, KEY_END}},
        {"ins del pgup pgdn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {KEY_INS, KEY_DEL, KEY_PGUP, KEY_PGDN}},
        {"F1-F4 as SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {KEY_F1, 0x3C00, 0x3D00, 0x3E00}},
        {"F1 as CSI 11~ (rxvt)", "\x1b[11~", {KEY_F1}},
        {"F5-F12", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
         {0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400, 0x8500, 0x8600}},
        {"alt+letter: scan code, character 0", "\x1bx\x1bQ", {0x2D00, 0x1000}},
        {"esc then a non-letter", "\x1b" "5", {KEY_ESC, 0x0635}},
        {"ctrl+letter: control character with the letter's scan", "\x01\x1a\x06", {0x1E01, 0x2C1A, 0x2106}},
        {"code page 437 characters", "\xc3\xa9\xc3\xbc\xc2\xbd", {0x0082, 0x0081, 0x00AB}},
        {"box drawing typed", "\xe2\x94\x80", {0x00C4}},
        {"characters code page 437 lacks are dropped", "\xe2\x82\xac" "a\xf0\x9f\x98\x80", {0x1E61}},
        {"unknown sequences are dropped", "\x1b[99~\x1b[?1;2cq", {0x1071}},
        {"broken utf-8 is dropped", "\xc3" "a\xff", {0x1E61}},
        // A character in more bytes than it takes is no character: these
        // spell e-acute, Esc and a surrogate, and only "a" is typed.
        {"overlong and surrogate utf-8 is dropped", "\xe0\x83\xa9" "\xf0\x80\x80\x9b" "a\xed\xa0\x80", {0x1E61}},
        {"a sequence between keys", "x\x1b[Ay", {0x2D78, KEY_UP, 0x1579}},
        {"an overlong sequence is dropped whole", "a\x1b[" + std::string(40, '1') + ";2~b", {0x1E61, 0x3062}},
        {"an overlong mouse report is dropped whole", "\x1b[<0;" + std::string(60, '0') + "5;3Mc", {0x2E63}},
        {"an overlong sequence cut off by Esc", "\x1b[" + std::string(40, '2') + "\x1b[A", {KEY_UP}},
    };
    for (const KeyCase& c : cases) EXPECT_EQ(keys_of(c.bytes), c.keys) << c.what;
}

// Answers to cursor position requests are no keys; on the top row they are
// F3 with a modifier, as terminals send it.
TEST(TermInput, CursorPositionReportsAreToldFromKeys) {
    StringSource in("a\x1b[3;5R\x1b[25;80Rb\x1b[1;2R");
    InputParser p;
    std::vector<InputEvent> ev;
    for (InputEvent e; p.next(in, e);) ev.push_back(e);
    // Fatal, since the checks below index the events and would read past the end if any were
    // missing.
    ASSERT_EQ(ev.size(), 5u);
    EXPECT_EQ(ev[0].key, 0x1E61);
    EXPECT_EQ(ev[1].kind, InputEvent::POSITION);
    // Reports count from 1 and give the row first, events count from 0: 3;5 becomes row 2, column
    // 4.
    EXPECT_EQ(ev[1].row, 2);
    EXPECT_EQ(ev[1].column, 4);
    EXPECT_EQ(ev[2].kind, InputEvent::POSITION);
    EXPECT_EQ(ev[2].row, 24);
    EXPECT_EQ(ev[2].column, 79);
    EXPECT_EQ(ev[3].key, 0x3062);
    EXPECT_EQ(ev[4].kind, InputEvent::KEY);
    EXPECT_EQ(ev[4].key, 0x3D00) << "shift+F3";
}

TEST(TermInput, SgrMouseReportsGiveCellsAndButtons) {
    // Each report is code;column;row, ending in M for a press or motion and m for a release. Code
    // 32 is added for motion, so 35 is motion with 3, no button; 65 has the wheel's 64.
    StringSource in("\x1b[<0;11;6M\x1b[<32;12;6M\x1b[<0;12;6m\x1b[<35;80;25M\x1b[<2;1;1M\x1b[<65;3;3M");
    InputParser p;
    std::vector<InputEvent> ev;
    for (InputEvent e; p.next(in, e);) ev.push_back(e);
    ASSERT_EQ(ev.size(), 6u);
    for (const InputEvent& e : ev) EXPECT_EQ(e.kind, InputEvent::MOUSE);
    EXPECT_EQ(ev[0].column, 10);
    EXPECT_EQ(ev[0].row, 5);
    EXPECT_FALSE(ev[0].release);
    EXPECT_TRUE(ev[1].motion);
    EXPECT_TRUE(ev[2].release);
    EXPECT_EQ(ev[3].column, 79);
    EXPECT_EQ(ev[3].row, 24);
    EXPECT_EQ(ev[3].button, 3);
    EXPECT_TRUE(ev[5].wheel);

    // Driver button word: left 1, right 2, middle 4.
    uint16_t b = 0;
    // The events are applied out of arrival order, 0, 1, 4, 2, 5, 3, so that right goes down while
    // left is held. The word runs 1, 1, 3, 2, 2, 0.
    b = host::mouse_buttons_after(ev[0], b);
    EXPECT_EQ(b, 1) << "left press";
    b = host::mouse_buttons_after(ev[1], b);
    EXPECT_EQ(b, 1) << "drag keeps it";
    b = host::mouse_buttons_after(ev[4], b);
    EXPECT_EQ(b, 3) << "right pressed as well";
    b = host::mouse_buttons_after(ev[2], b);
    EXPECT_EQ(b, 2) << "left let go";
    b = host::mouse_buttons_after(ev[5], b);
    EXPECT_EQ(b, 2) << "the wheel is no button";
    // Right's release was never sent, so its 2 is still set until this report.
    b = host::mouse_buttons_after(ev[3], b);
    EXPECT_EQ(b, 0) << "motion with no button held clears a missed release";

    // The terminal numbers middle 1 and right 2, but the driver's bits are 4 and 2, so shifting 1
    // by the terminal's number would swap them.
    StringSource middle("\x1b[<1;2;2M");
    InputEvent e;
    ASSERT_TRUE(p.next(middle, e));
    EXPECT_EQ(host::mouse_buttons_after(e, 0), 4);
}
