// Whole runs of the joystick test utility on the scripted machine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "joystick/joystick.h"
#include "joytest/joytest.h"
#include "platform/codes.h"
#include "support/scripted_machine.h"
#include "support/screen_rows.h"

using host::ScriptedMachine;
namespace act = host::act;

namespace {

const std::string kToken = RF_LAUNCH_TOKEN;
// The complete argument list expected by the shell, its own file name first. The token goes along
// as the last argument.
const std::vector<std::string> kShellArgs = {"rf.exe", "U5", RF_LAUNCH_TOKEN};
const char kRefusal[] = "This program must be run under Rune-Forge!";

// A machine with the shell in the current directory and a poll limit low
// enough that a run which never ends fails quickly.
struct Run : ::testing::Test {
    ScriptedMachine sm;
    std::vector<std::vector<std::string>> shell_starts;

    Run() {
        sm.poll_limit = 200000;
        // This stands in for the shell. It records its arguments in the fixture, so a test can
        // count the starts as well as look at what was passed.
        sm.program("rf.exe", [this](const std::vector<std::string>& args) {
            shell_starts.push_back(args);
            return 0;
        });
    }

    ScriptedMachine::Outcome run(const std::string& first_arg) {
        return sm.run_app(joytest_main, {"joytest.exe", first_arg});
    }

    // An options file holding this calibration and nothing else.
    void write_calibration(const JoyCalibration& cal, std::size_t length = 20) {
        // The file starts with the raw bytes of the structure. A length below 20 cuts fields off
        // the end, and a greater one pads with 0x5A bytes, which must not find their way into the
        // calibration.
        std::string bytes(reinterpret_cast<const char*>(&cal), sizeof cal);
        bytes.resize(length, '\x5A');
        sm.write_file("runeforg.opt", bytes);
    }
};

JoyCalibration defaults() {
    JoyCalibration c;
    joy_default_calibration(&c);
    return c;
}

// The arrow cells of the readout: screen columns 20-28, rows 6-8.
std::string arrow_grid(const ScriptedMachine& sm) {
    // Nine cells from each row are joined with a bar, so one comparison covers the position of the
    // mark and also the absence of a second one.
    return sm.text(20, 6, 9) + "|" + sm.text(20, 7, 9) + "|" + sm.text(20, 8, 9);
}

// In the middle row the left mark is in column 20, the centre mark in 24 and the right mark in 28.
const std::string kNoArrow = "         |         |         ";
const std::string kLeftArrow = "         |<        |         ";
const std::string kCentreArrow = "         |    O    |         ";
const std::string kRightArrow = "         |        >|         ";

}  // namespace

TEST_F(Run, RefusesToRunUnlessTheFirstArgumentBeginsWithTheToken) {
    std::string wrong_last = kToken;
    // One flipped bit at index 4 leaves the length unchanged, so a comparison that stopped after
    // four characters would wrongly accept this argument.
    wrong_last[4] ^= 0x01;
    std::string wrong_first = kToken;
    wrong_first[0] ^= 0x20;  // the comparison is exact, case included
    // The cases cover a missing argument, an empty one, one cut short, a wrong character near the
    // end or at the start, and the right token in the wrong place.
    const std::vector<std::vector<std::string>> cases = {
        {"joytest.exe"},
        {"joytest.exe", ""},
        {"joytest.exe", kToken.substr(0, 4)},
        {"joytest.exe", wrong_last},
        {"joytest.exe", wrong_first + "more"},
        {"joytest.exe", "U5", kToken},
    };
    for (const auto& argv : cases) {
        SCOPED_TRACE(::testing::PrintToString(argv));
        // The machine is shared by the cases. Repainting it removes the previous refusal, and
        // clearing the log below removes the previous run's calls, so each case has to produce its
        // own evidence.
        sm.fill_pattern();
        std::vector<uint8_t> before = sm.screen();
        sm.clear_log();
        ScriptedMachine::Outcome out = sm.run_app(joytest_main, argv);
        EXPECT_FALSE(out.replaced);
        EXPECT_EQ(out.status, 1);
        EXPECT_TRUE(rows::reads(sm, 19, 20, kRefusal, 0x0E));
        // Nothing else on the screen changed: no window, nothing cleared.
        std::vector<uint8_t> after = sm.screen();
        // A screen row is 160 bytes, two for each cell, so the message starts at 20 * 160 + 38 =
        // 3238. Its 42 characters take 84 bytes and end before 3322.
        std::size_t from = 20 * 160 + 19 * 2, to = from + 2 * std::strlen(kRefusal);
        // The old contents are put back over the message in the copy. After that the whole screen
        // can be compared at once, and a difference means that something else was written.
        std::copy(before.begin() + from, before.begin() + to, after.begin() + from);
        EXPECT_EQ(after, before);
        // The mouse was not reset and the port not touched.
        EXPECT_TRUE(sm.mouse_services().empty());
        EXPECT_TRUE(sm.calls(host::Record::PORT_OUT).empty());
        EXPECT_TRUE(sm.calls(host::Record::RUN_PROGRAM).empty());
    }
}

TEST_F(Run, ATokenFollowedByMoreCharactersIsAccepted) {
    write_calibration(defaults());
    sm.now(act::stick(250, 250));
    sm.at_ms(200, act::key(KEY_ESC));
    ScriptedMachine::Outcome out = run(kToken + "extra");
    EXPECT_TRUE(out.replaced);
    EXPECT_EQ(out.args, kShellArgs);
    EXPECT_EQ(sm.mouse_services().front(), MOUSE_RESET) << "the mouse is reset first";
}

TEST_F(Run, AnyKeyEndsTheTestLeavesTheScreenAsItWasAndStartsTheShell) {
    const uint16_t keys[] = {KEY_ESC, KEY_ENTER, 0x1E61 /* a */, KEY_UP, KEY_F1,
                             0x8500 /* F11 */};
    for (uint16_t key : keys) {
        SCOPED_TRACE(key);
        ScriptedMachine fresh;  // a new machine for each key: clock and script start over
        // The fixture's constructor set the limit and the shell on its own machine only, so each
        // local machine needs both again.
        fresh.poll_limit = 200000;
        std::vector<std::string> got;
        fresh.program("rf.exe", [&got](const std::vector<std::string>& args) {
            got = args;
            return 0;
        });
        JoyCalibration cal = defaults();
        fresh.write_file("runeforg.opt", std::string(reinterpret_cast<const char*>(&cal), sizeof cal));
        // Up-right with both buttons held makes the run draw an arrow and the Down labels before
        // it ends, so the screen comparison covers a window that was really used.
        fresh.now(act::stick(400, 100, 3));
        fresh.fill_pattern();
        std::vector<uint8_t> before = fresh.screen();
        bool window_seen = false;
        // The window has to be looked at from inside the run, since it is closed again before
        // run_app returns. At 150 ms it is open, and the key comes only at 300 ms.
        fresh.at_ms(150, [&](host::Machine&) {
            window_seen = rows::reads(fresh, 20, 5, "Direction    Position   Buttons", 0x1E);
        });
        fresh.at_ms(300, act::key(key));
        ScriptedMachine::Outcome out = fresh.run_app(joytest_main, {"joytest.exe", kToken});
        EXPECT_TRUE(window_seen);
        EXPECT_TRUE(out.replaced);
        EXPECT_EQ(out.args, kShellArgs);
        EXPECT_EQ(got, kShellArgs);
        EXPECT_EQ(fresh.screen(), before) << "the window is gone and what it covered is back";
        auto reads = fresh.calls(host::Record::KBD_READ);
        // One read means that the key which ended the loop was also taken out of the buffer. Left
        // there, it would still be waiting when the shell starts.
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].key, key);
        EXPECT_TRUE(fresh.pc().keyboard.empty());
    }
}

TEST_F(Run, WithoutAGamePortTheNoticeIsShownAndTheShellStarted) {
    // The notice is up from the start; a key at 1 ms answers it.
    bool notice_seen = false;
    // No stick is plugged in here, so the machine has no port. The check is registered ahead of
    // the key for the same millisecond because the notice closes once the key arrives.
    sm.at_ms(1, [&](host::Machine&) {
        notice_seen = rows::reads(sm, 14, 9, "This machine does not have a game port installed!", 0x1E) &&
                      rows::reads(sm, 14, 11, "You cannot configure a joystick until you have", 0x1B);
    });
    sm.at_ms(1, act::key(KEY_ENTER));
    ScriptedMachine::Outcome out = run(kToken);
    EXPECT_TRUE(notice_seen);
    EXPECT_TRUE(out.replaced);
    EXPECT_EQ(out.args, kShellArgs);
    // The shell replaces the program straight after the notice, so the test window and its own
    // closing start of the shell are never reached.
    EXPECT_EQ(shell_starts.size(), 1u);
    EXPECT_TRUE(sm.calls(host::Record::PORT_OUT).empty()) << "the port probe never fires an absent port";
}

TEST_F(Run, WithoutAGamePortOrAShellTheTestRunsAnywayAndDrawsOnce) {
    ScriptedMachine bare;  // no rf.exe in the directory
    bare.poll_limit = 200000;
    bare.fill_pattern();
    std::vector<uint8_t> before = bare.screen();
    // The first key answers the no-port notice. The shell start that follows fails, the run goes
    // on to look for the options file, and its absence brings up the second notice, answered by
    // the next key.
    bare.at_ms(1, act::key(KEY_ENTER));   // the no-port notice
    bare.at_ms(2, act::key(KEY_ENTER));   // the data notice: there is no options file either
    uint64_t drawn_at_200 = 0, drawn_at_900 = 0;
    std::string arrow;
    bool readout = false;
    bare.at_ms(200, [&](host::Machine& m) {
        drawn_at_200 = m.video.generation();
        arrow = arrow_grid(bare);
        // The absent port reads as -1 everywhere. As a button value, -1 has both low bits set, so
        // both labels say Down.
        readout = rows::reads(bare, 20, 6, "             X: -1      1:Down", 0x1B) &&
                  rows::reads(bare, 20, 7, "             Y: -1      2:Down", 0x1B);
    });
    // The loop has made many passes between 200 and 900 ms. An equal generation shows that
    // unchanged readings were not drawn again in that time.
    bare.at_ms(900, [&](host::Machine& m) { drawn_at_900 = m.video.generation(); });
    bare.at_ms(1000, act::key(KEY_ESC));
    ScriptedMachine::Outcome out = bare.run_app(joytest_main, {"joytest.exe", kToken});

    EXPECT_FALSE(out.replaced);
    EXPECT_EQ(out.status, -1) << "DOS reports it as 255";
    EXPECT_TRUE(readout);
    EXPECT_EQ(arrow, kNoArrow);
    EXPECT_EQ(drawn_at_900, drawn_at_200) << "nothing changes, so nothing is drawn again";
    auto starts = bare.calls(host::Record::RUN_PROGRAM);
    ASSERT_EQ(starts.size(), 2u) << "once after the notice, once at the end";
    for (const auto& s : starts) {
        // Both attempts ask for the program to be replaced. Since neither succeeds, control comes
        // back and the run ends with a status of its own.
        EXPECT_EQ(s.mode, RUN_REPLACE);
        EXPECT_EQ(s.file, "rf.exe");
        EXPECT_EQ(s.args, kShellArgs);
    }
    EXPECT_EQ(bare.screen(), before);
}

TEST_F(Run, WithoutAnOptionsFileTheDataNoticeIsShownThenTheDefaultsClassify) {
    sm.now(act::stick(124, 250));  // left of the default x_low 125
    bool notice_seen = false;
    sm.at_ms(1, [&](host::Machine&) {
        notice_seen = rows::reads(sm, 14, 9, "      The joystick Data file is missing!", 0x1E) &&
                      rows::reads(sm, 14, 13, "accurate in this program.", 0x1B);
    });
    sm.at_ms(1, act::key(KEY_ENTER));
    std::string left, centre;
    // Each step first records what the previous position led to and then moves the stick. The 200
    // ms between steps leave room for several passes of 50 ms, so the arrow has settled by the
    // next look.
    sm.at_ms(200, [&](host::Machine& m) {
        left = arrow_grid(sm);
        m.port.set_stick(125, 250, 0);  // on the threshold: still left
    });
    sm.at_ms(400, [&](host::Machine& m) {
        // If the run ended too early this check would be skipped without a failure, but then
        // centre would stay empty and the comparison after the run would fail.
        EXPECT_EQ(arrow_grid(sm), kLeftArrow);
        m.port.set_stick(126, 250, 0);
    });
    sm.at_ms(600, [&](host::Machine&) { centre = arrow_grid(sm); });
    sm.at_ms(700, act::key(KEY_ESC));
    ScriptedMachine::Outcome out = run(kToken);
    EXPECT_TRUE(notice_seen);
    EXPECT_EQ(left, kLeftArrow);
    EXPECT_EQ(centre, kCentreArrow);
    EXPECT_TRUE(out.replaced);
    EXPECT_EQ(sm.calls(host::Record::KBD_READ).size(), 2u) << "the notice's key and the key that ends the test";
}

TEST_F(Run, TheOptionsFileCalibrationIsUsedWhateverTheFileLength) {
    // x_low 150 puts X 130 in the left column; the defaults would call it centre.
    JoyCalibration cal = defaults();
    cal.x_low = 150;
    // A file of exactly 20 bytes and two longer ones must give the same arrow, so the program may
    // neither insist on a length nor take values from the padding.
    for (std::size_t length : {std::size_t(20), std::size_t(492), std::size_t(700)}) {
        SCOPED_TRACE(length);
        ScriptedMachine fresh;
        fresh.poll_limit = 200000;
        std::string bytes(reinterpret_cast<const char*>(&cal), sizeof cal);
        bytes.resize(length, '\x5A');
        fresh.write_file("runeforg.opt", bytes);
        // X 130 lies between the default x_low of 125 and the file's 150, so a left arrow proves
        // that the file's value was used.
        fresh.now(act::stick(130, 250));
        std::string arrow, notice_row;
        fresh.at_ms(200, [&](host::Machine&) { arrow = arrow_grid(fresh); });
        fresh.at_ms(300, act::key(KEY_ESC));
        fresh.run_app(joytest_main, {"joytest.exe", kToken});
        EXPECT_EQ(arrow, kLeftArrow);
        EXPECT_EQ(fresh.calls(host::Record::KBD_READ).size(), 1u) << "no notice asked for a key";
    }
}

TEST_F(Run, AFileTooShortForACalibrationLeavesTheDefaultsInWhatItDoesNotReach) {
    // Six bytes: x_min, x_low and x_centre only.  The thresholds past them
    // stay at the defaults, so the centre is classified as the centre.
    JoyCalibration cal = defaults();
    cal.x_low = 150;
    // Had the missing fields become zero, x_high and y_high would be 0 and a stick at 250, 250
    // would lie beyond both, not in the centre.
    write_calibration(cal, 6);
    sm.now(act::stick(250, 250));
    std::string centre, left;
    sm.at_ms(200, [&](host::Machine& m) {
        centre = arrow_grid(sm);
        // X 140 is left only by the file's 150; with the default 125 it would still be the centre.
        m.port.set_stick(140, 250, 0);
    });
    sm.at_ms(400, [&](host::Machine&) { left = arrow_grid(sm); });
    sm.at_ms(500, act::key(KEY_ESC));
    run(kToken);
    EXPECT_EQ(centre, kCentreArrow);
    EXPECT_EQ(left, kLeftArrow) << "x_low came from the file";
    EXPECT_EQ(sm.calls(host::Record::KBD_READ).size(), 1u) << "a file that opens needs no notice";
}

TEST_F(Run, AStillStickIsDrawnOnceAndEachChangeIsDrawnAgain) {
    write_calibration(defaults());
    sm.now(act::stick(250, 250));
    uint64_t g100 = 0, g450 = 0, g700 = 0, g950 = 0;
    bool before_change = false, after_change = false, after_button = false;
    sm.at_ms(100, [&](host::Machine& m) {
        g100 = m.video.generation();
        before_change = rows::reads(sm, 20, 6, "             X:250      1:Up  ", 0x1B);
    });
    sm.at_ms(450, [&](host::Machine& m) {
        // The generation is taken before the stick moves, so g450 belongs to the still stretch
        // that began before 100 ms.
        g450 = m.video.generation();
        m.port.set_stick(400, 250, 0);
    });
    sm.at_ms(700, [&](host::Machine& m) {
        g700 = m.video.generation();
        after_change = rows::reads(sm, 20, 6, "             X:400      1:Up  ", 0x1B) &&
                       arrow_grid(sm) == kRightArrow;
        // The position stays the same and bit 1 goes on. A redraw that looked only at the counts
        // or the direction would miss this change.
        m.port.set_stick(400, 250, 2);  // only a button changes
    });
    sm.at_ms(950, [&](host::Machine& m) {
        g950 = m.video.generation();
        // The readout line begins with 13 arrow and filler columns, so the Y count starts at
        // column 20 + 13 = 33.
        after_button = rows::reads(sm, 33, 7, "Y:250      2:Down", 0x1B);
    });
    sm.at_ms(1000, act::key(KEY_ESC));
    run(kToken);
    EXPECT_TRUE(before_change);
    EXPECT_EQ(g450, g100) << "a still stick costs no screen writes";
    EXPECT_TRUE(after_change);
    EXPECT_GT(g700, g450);
    EXPECT_TRUE(after_button);
    EXPECT_GT(g950, g700);
}

TEST_F(Run, CountsComeFromTheFirstReadingAndTheArrowFromTheSecond) {
    write_calibration(defaults());
    sm.now(act::stick(250, 250));
    std::string between;
    // The move lands during a pass's 50 ms wait: that pass draws the old
    // count with the new arrow.  The next step fires at the end of the
    // following wait, before that pass draws.
    sm.at_ms(500, act::stick(400, 250));
    sm.at_ms(501, [&](host::Machine&) {
        between = sm.text(20, 6, 30) + "|" + arrow_grid(sm);
    });
    std::string settled;
    sm.at_ms(700, [&](host::Machine&) { settled = sm.text(20, 6, 30); });
    sm.at_ms(800, act::key(KEY_ESC));
    run(kToken);
    // The count still shows the centre while the arrow already points right. Each pass reads the
    // port for the counts, waits, and then lets joy_direction read it again.
    EXPECT_EQ(between, "             X:250      1:Up  |" + kRightArrow);
    EXPECT_EQ(settled, "             X:400      1:Up  ");
}

TEST_F(Run, AReadingInNoRegionKeepsTheArrowWhileTheCountsFollow) {
    JoyCalibration cal = defaults();
    cal.x_min = 50;
    write_calibration(cal);
    sm.now(act::stick(40, 400));  // below x_min and below the middle: no region
    std::string first, centre, kept, kept_counts;
    sm.at_ms(200, [&](host::Machine& m) {
        first = arrow_grid(sm);
        // Moving to the centre gives the run a real direction, so the next step can tell an arrow
        // that is kept from one that was never drawn.
        m.port.set_stick(250, 250, 0);
    });
    sm.at_ms(400, [&](host::Machine& m) {
        centre = arrow_grid(sm);
        // The stick goes back to the position without a region, now with button 1 held. The counts
        // and the label must change although the arrow does not.
        m.port.set_stick(40, 400, 1);
    });
    sm.at_ms(600, [&](host::Machine&) {
        kept = arrow_grid(sm);
        // Seventeen cells from column 33 cover the count and the button label but leave out the
        // arrow cells, which are checked separately.
        kept_counts = sm.text(33, 6, 17) + "|" + sm.text(33, 7, 17);
    });
    sm.at_ms(700, act::key(KEY_ESC));
    run(kToken);
    EXPECT_EQ(first, kNoArrow) << "no direction has been classified yet";
    EXPECT_EQ(centre, kCentreArrow);
    EXPECT_EQ(kept, kCentreArrow);
    EXPECT_EQ(kept_counts, "X: 40      1:Down|Y:400      2:Up  ");
}
