// A key whose code is 0000, which the BIOS stores for Ctrl+Break and for Alt
// with keypad 0, stands in front of the keys typed after it: every wait that
// asks kbd_ready must still see those keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "joysetup/joysetup.h"
#include "joystick/joystick.h"
#include "joytest/joytest.h"
#include "platform/codes.h"
#include "platform/platform.h"
#include "support/scripted_machine.h"
#include "ui/input.h"
#include "ui/menu.h"
#include "ui/msgbox.h"

using host::ScriptedMachine;
namespace act = host::act;

TEST(ZeroKey, IsTakenOutByKbdReadySoTheKeysBehindItAreSeenAtOnce) {
    ScriptedMachine sm;
    for (uint16_t key : {uint16_t{0}, uint16_t{0}, uint16_t{KEY_ENTER}, uint16_t{0}}) sm.now(act::key(key));
    EXPECT_EQ(kbd_ready(), KEY_ENTER);
    EXPECT_EQ(sm.pc().keyboard.size(), 2u) << "only the zeros in front went";
    EXPECT_EQ(kbd_read(), KEY_ENTER);
    EXPECT_EQ(kbd_ready(), 0) << "a zero alone is no key";
    EXPECT_TRUE(sm.pc().keyboard.empty());
    EXPECT_TRUE(sm.calls(host::Record::KBD_READ).size() == 1u) << "a dropped zero is not a key read";
}

// Each wait, with a zero typed just before its answer; the wait must end on
// the answer and give what the answer gives.
TEST(ZeroKey, NoWaitIsHeldUpByIt) {
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;  // typed after the zero
        std::function<int(ScriptedMachine&)> wait;
        int want;
    };
    const std::vector<Case> cases = {
        {"the test loop ends on the key behind it", {KEY_ESC},
         [](ScriptedMachine& sm) {
             sm.program("rf.exe", [](const std::vector<std::string>&) { return 0; });
             JoyCalibration cal;
             joy_default_calibration(&cal);
             sm.write_file("runeforg.opt", std::string(reinterpret_cast<const char*>(&cal), sizeof cal));
             sm.now(act::stick(250, 250));
             return sm.run_app(joytest_main, {"joytest.exe", RF_LAUNCH_TOKEN}).replaced ? 1 : 0;
         },
         1},
        {"a notice closes", {KEY_ENTER},
         [](ScriptedMachine&) {
             notice_no_port();
             return 1;
         },
         1},
        {"the message box answers with the key behind it", {0x1245 /* E */},
         [](ScriptedMachine&) { return msg_box("Sorry!", "(R)eenter name (E)xit"); }, 0x1245},
        {"the menu moves and chooses", {KEY_DOWN, KEY_ENTER},
         [](ScriptedMachine&) { return menu_list(10, 5, 12, 3, 1); }, 2},
        {"line input takes no character for it", {0x1E61 /* a */, KEY_ENTER},
         [](ScriptedMachine&) {
             char text[8] = "";
             int n = line_input(10, 5, 5, text);
             return n == 1 && text[0] == 'a' ? 1 : 0;
         },
         1},
        {"the setup quits on Esc", {KEY_ESC},
         [](ScriptedMachine& sm) {
             sm.now(act::stick(250, 250));
             return sm.run_app(setup_main, {"joysetup.exe"}).status;
         },
         SETUP_QUIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMachine sm;
        sm.poll_limit = 100000;
        sm.poll_cost_us = 100;  // the busy waits reach the script's times in a few thousand polls
        sm.at_ms(200, act::key(0));
        uint64_t at = 300;
        for (uint16_t key : c.keys) sm.at_ms(at += 100, act::key(key));
        int got = -1;
        EXPECT_NO_THROW(got = c.wait(sm));
        EXPECT_EQ(got, c.want);
        EXPECT_TRUE(sm.script_done());
    }
}
