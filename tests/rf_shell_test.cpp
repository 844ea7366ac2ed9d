// The shell on the scripted machine: which item its menu opens on, how it
// starts the test and the setup, and how it ends; and how a program name
// finds a Linux executable.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scripted_machine.h"
#include "rf/rf.h"
#include "support/screen_rows.h"

using host::ScriptedMachine;
namespace act = host::act;

namespace {

// The same string goes both ways in these tests: the shell hands it to the test program as its
// first argument, and the shell takes it back after "U5" as the sign that it was started by that
// program.
const std::string kToken = RF_LAUNCH_TOKEN;

// The item the highlight bar is on, 0 for none.
int highlighted(const ScriptedMachine& sm) {
    // Items are numbered from 1 and menu rows from 0, so a bar on the first menu row gives 1. The
    // loop has no early exit: with two rows in the bar's attribute the lower one would be
    // returned.
    int found = 0;
    for (int i = 0; i < SHELL_ITEMS; ++i) {
        if (sm.attrs_are(SHELL_WIN_X, SHELL_WIN_Y + SHELL_MENU_ROW + i, SHELL_WIN_W, 0x7F)) found = i + 1;
    }
    return found;
}

// Gives each test a machine of its own with a test program that ends with 0. Tests that run
// several cases build a further machine for each case instead, so that files, recorded calls and
// the poll count start afresh.
struct Shell : ::testing::Test {
    ScriptedMachine sm;

    Shell() {
        // The poll count is the clock of these scripts: at_poll(n) places a key, a mouse action or
        // a look at the screen at poll n. The limit lies far above the last scripted poll, which
        // is 600 in this file.
        sm.poll_limit = 200000;
        sm.program("joytest.exe", [](const std::vector<std::string>&) { return 0; });
    }
    ScriptedMachine::Outcome run(std::vector<std::string> argv) { return sm.run_app(shell_main, argv); }
};

}  // namespace

TEST_F(Shell, TheMenuOpensOnTheTestAfterTheTestAndOtherwiseOnWhatIsNeededFirst) {
    struct Case {
        const char* name;
        std::vector<std::string> argv;
        bool options_file;
        int item;
    };
    // Same length as the real token and only one bit away from it, so a check of the length or of
    // the first characters alone would let it through. It needs a token of at least three
    // characters.
    std::string wrong = kToken;
    wrong[2] ^= 1;
    // Only "U5" followed by the right token counts as coming back from the test. The cases with a
    // bad pair have no options file on purpose: a fresh start then opens on the setup, while with
    // the file there both kinds of start would open on the test and look alike.
    const Case cases[] = {
        {"back from the test, no options yet", {"rf.exe", "U5", kToken}, false, SHELL_ITEM_TEST},
        {"back from the test", {"rf.exe", "U5", kToken}, true, SHELL_ITEM_TEST},
        {"fresh, no options file", {"rf.exe"}, false, SHELL_ITEM_SETUP},
        {"fresh, options file there", {"rf.exe"}, true, SHELL_ITEM_TEST},
        {"U5 with a wrong token starts fresh", {"rf.exe", "U5", wrong}, false, SHELL_ITEM_SETUP},
        {"the token alone starts fresh", {"rf.exe", kToken}, false, SHELL_ITEM_SETUP},
        {"u5 is not U5", {"rf.exe", "u5", kToken}, false, SHELL_ITEM_SETUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMachine fresh;
        fresh.poll_limit = 200000;
        // The file's being there is what moves the bar; 492 zero bytes are enough as its contents.
        if (c.options_file) fresh.write_file("runeforg.opt", std::string(492, '\0'));
        // No case expects -1, so a look at the screen that did not happen fails the comparison and
        // can be told from 0, a menu without a bar.
        int item = -1;
        std::string title;
        // The menu has to be read while the shell is running. Esc at poll 30 ends it, and the
        // shell leaves a blanked screen behind.
        fresh.at_poll(20, [&](host::Machine&) {
            item = highlighted(fresh);
            title = fresh.text(SHELL_WIN_X, SHELL_WIN_Y + SHELL_MENU_ROW, 15);
        });
        fresh.at_poll(30, act::key(KEY_ESC));
        ScriptedMachine::Outcome out = fresh.run_app(shell_main, c.argv);
        EXPECT_EQ(item, c.item);
        // This is the first menu row whatever item the bar is on, so it shows that the menu was
        // drawn even in the cases that open on the setup.
        EXPECT_EQ(title, " Joystick test ");
        EXPECT_FALSE(out.replaced);
        EXPECT_EQ(out.status, 0);
    }
}

TEST_F(Shell, TheTestReplacesTheShellWithTheTokenAsItsFirstArgument) {
    // With the options file there the menu opens on the test, so Enter alone selects it.
    sm.write_file("runeforg.opt", std::string(492, '\0'));
    sm.at_poll(20, act::key(KEY_ENTER));
    ScriptedMachine::Outcome out = run({"rf.exe"});
    ASSERT_TRUE(out.replaced);
    // The file to run is the full path on the host, while argument 0 stays the bare name the shell
    // asked for.
    EXPECT_EQ(out.file, sm.host_path("joytest.exe"));
    EXPECT_EQ(out.args, (std::vector<std::string>{"joytest.exe", kToken}));
}

TEST_F(Shell, TheSetupIsWaitedForWithoutArgumentsAndTheMenuComesBack) {
    struct Case {
        int status;
        int item_after;  // a saved setup moves the menu on to the test
    };
    // The scripted setup writes no options file, so the bar can only follow the exit status: 0
    // moves it to the test, 1 and 2 leave it on the setup.
    for (Case c : {Case{0, SHELL_ITEM_TEST}, Case{1, SHELL_ITEM_SETUP}, Case{2, SHELL_ITEM_SETUP}}) {
        SCOPED_TRACE(c.status);
        ScriptedMachine fresh;
        fresh.poll_limit = 200000;
        std::vector<std::vector<std::string>> runs;
        // The arguments arrive here without the program's name, which is why an empty list means
        // that none were given.
        fresh.program("joysetup.exe", [&](const std::vector<std::string>& args) {
            runs.push_back(args);
            return c.status;
        });
        int item_after = 0;
        fresh.at_poll(20, act::key(KEY_ENTER));  // the setup, selected without an options file
        // Forty polls after Enter the setup has ended and the menu is drawn again; ten polls later
        // Esc ends the shell.
        fresh.at_poll(60, [&](host::Machine&) { item_after = highlighted(fresh); });
        fresh.at_poll(70, act::key(KEY_ESC));
        ScriptedMachine::Outcome out = fresh.run_app(shell_main, {"rf.exe"});
        EXPECT_EQ(out.status, 0);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_TRUE(runs[0].empty()) << "the setup gets no arguments at all";
        // The callback shows what ran, the recorded call how it was asked for: by its bare name
        // and in the mode that waits.
        auto starts = fresh.calls(host::Record::RUN_PROGRAM);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].mode, RUN_WAIT);
        EXPECT_EQ(starts[0].file, "joysetup.exe");
        EXPECT_EQ(item_after, c.item_after);
    }
}

TEST_F(Shell, AClickStartsAProgramOnlyOnceItsButtonHasBeenLetGo) {
    struct Case {
        const char* name;
        int row;       // the item clicked
        bool options;  // an options file there: the menu opens on the test
    };
    const Case cases[] = {
        {"the test, which replaces the shell", SHELL_ITEM_TEST, true},
        {"the setup, which is waited for", SHELL_ITEM_SETUP, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMachine fresh;
        fresh.poll_limit = 200000;
        if (c.options) fresh.write_file("runeforg.opt", std::string(492, '\0'));
        int started = 0;
        // A value that cannot pass the check for released buttons unless the program has really
        // run and overwritten it.
        uint16_t held = 0xFFFF;
        uint64_t started_at = 0;
        // Stands in for both programs and notes the buttons and the poll at the moment of the
        // start. The status 1 is one that leaves the menu on the setup, so after the setup the
        // shell simply waits for the Esc at poll 600.
        auto body = [&](const std::vector<std::string>&) {
            ++started;
            held = fresh.pc().mouse.buttons();
            started_at = fresh.polls();
            return 1;
        };
        fresh.program("joytest.exe", body);
        fresh.program("joysetup.exe", body);
        // Turns the item number into a screen row: item 1 is on the first menu row, hence the - 1.
        const int row = SHELL_WIN_Y + SHELL_MENU_ROW + c.row - 1;
        // The mouse works in pixels and a text cell is 8 of them each way, so column and row are
        // multiplied by 8. Three columns in from the window's edge is well inside the item.
        fresh.at_poll(20, act::mouse_to((SHELL_WIN_X + 3) * 8, row * 8));
        // The button stays down for 360 polls, from 40 to 400. A shell that started the program on
        // the press would do so long before poll 400 and with the left button still reported as
        // held.
        fresh.at_poll(40, act::buttons(host::MouseDriver::LEFT));
        fresh.at_poll(400, act::buttons(0));
        fresh.at_poll(600, act::key(KEY_ESC));
        fresh.run_app(shell_main, {"rf.exe"});
        ASSERT_EQ(started, 1);
        EXPECT_EQ(held, 0) << "the program started with the button still held";
        EXPECT_GE(started_at, 400u);
    }
}

TEST_F(Shell, TheReportBetweenTheSetupAndQuitIsWaitedForAndTheMenuStaysOnIt) {
    // Zero is the interesting status here: after the setup it moves the bar on to the test, after
    // the report it must not.
    for (int status : {0, 1, 2}) {
        SCOPED_TRACE(status);
        ScriptedMachine fresh;
        fresh.poll_limit = 200000;
        std::vector<std::vector<std::string>> runs;
        fresh.program("joystat.exe", [&](const std::vector<std::string>& args) {
            runs.push_back(args);
            return status;
        });
        std::string items[SHELL_ITEMS];
        int item_after = 0;
        // The labels are read at poll 10, before the first key. Sixteen columns hold " Joystick
        // report" exactly; the shorter labels are compared with their padding.
        fresh.at_poll(10, [&](host::Machine&) {
            for (int i = 0; i < SHELL_ITEMS; ++i) items[i] = fresh.text(SHELL_WIN_X, SHELL_WIN_Y + SHELL_MENU_ROW + i, 16);
        });
        fresh.at_poll(20, act::key(KEY_DOWN));  // from the setup to the report
        fresh.at_poll(30, act::key(KEY_ENTER));
        fresh.at_poll(70, [&](host::Machine&) { item_after = highlighted(fresh); });
        fresh.at_poll(80, act::key(KEY_ESC));
        EXPECT_EQ(fresh.run_app(shell_main, {"rf.exe"}).status, 0);
        EXPECT_EQ(items[1], " Joystick setup ");
        EXPECT_EQ(items[2], " Joystick report");
        EXPECT_EQ(items[3], " Quit           ");
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_TRUE(runs[0].empty()) << "the report gets no arguments";
        auto starts = fresh.calls(host::Record::RUN_PROGRAM);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].mode, RUN_WAIT);
        EXPECT_EQ(starts[0].file, "joystat.exe");
        EXPECT_EQ(item_after, SHELL_ITEM_REPORT);
    }
}

TEST_F(Shell, QuitAndEscEndWithStatusZeroOnAPlainScreen) {
    for (bool by_escape : {false, true}) {
        SCOPED_TRACE(by_escape ? "Esc" : "Quit");
        ScriptedMachine fresh;
        fresh.poll_limit = 200000;
        // The screen starts out full of a pattern, so the blank rows found at the end must be the
        // shell's own work and not a screen that was empty from the start.
        fresh.fill_pattern();
        if (by_escape) {
            fresh.at_poll(20, act::key(KEY_ESC));
        } else {
            fresh.at_poll(20, act::key(KEY_DOWN));  // from the setup past the report to Quit
            fresh.at_poll(25, act::key(KEY_DOWN));
            fresh.at_poll(30, act::key(KEY_ENTER));
        }
        ScriptedMachine::Outcome out = fresh.run_app(shell_main, {"rf.exe"});
        EXPECT_FALSE(out.replaced);
        EXPECT_EQ(out.status, 0);
        // The first and the last row stand for the whole screen: 80 blanks each, in the plain
        // attribute 0x07.
        EXPECT_TRUE(rows::reads(fresh, 0, 0, std::string(80, ' '), 0x07));
        EXPECT_TRUE(rows::reads(fresh, 0, 24, std::string(80, ' '), 0x07));
        EXPECT_EQ(fresh.pc().cursor_column, 1);
        EXPECT_EQ(fresh.pc().cursor_row, 1);
        EXPECT_TRUE(fresh.calls(host::Record::RUN_PROGRAM).empty());
    }
}

TEST_F(Shell, AProgramThatCannotStartIsReportedAndTheMenuStays) {
    // The fixture's machine will not do here, since its constructor already provides joytest.exe.
    ScriptedMachine bare;  // neither program in the directory
    bare.poll_limit = 400000;
    std::vector<std::string> messages;
    // Row 8 is where the message starts. It is copied before "c" answers it, and the next key for
    // the menu comes only 50 polls after that answer.
    auto grab = [&](host::Machine&) { messages.push_back(bare.text(0, 8, 80)); };
    bare.write_file("runeforg.opt", std::string(492, '\0'));
    bare.at_poll(20, act::key(KEY_ENTER));  // the test
    bare.at_poll(60, grab);
    bare.at_poll(70, act::type("c"));
    bare.at_poll(120, act::key(KEY_DOWN));
    bare.at_poll(130, act::key(KEY_ENTER));  // the setup
    bare.at_poll(180, grab);
    bare.at_poll(190, act::type("c"));
    bare.at_poll(240, act::key(KEY_ESC));
    ScriptedMachine::Outcome out = bare.run_app(shell_main, {"rf.exe"});
    EXPECT_EQ(out.status, 0);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("Unable to start joytest.exe!"), std::string::npos) << messages[0];
    EXPECT_NE(messages[1].find("Unable to start joysetup.exe!"), std::string::npos) << messages[1];
    // A start is recorded when it is asked for, so the two that failed count as well.
    EXPECT_EQ(bare.calls(host::Record::RUN_PROGRAM).size(), 2u);
}

// Why a start failed is said, for the test the shell is replaced with and
// for the setup it waits for; the menu stays either way.
TEST(ShellStarts, AStartThatFailsSaysWhy) {
    struct Case {
        // The detail is the number that goes with the reason and appears in the message: the exit
        // status, the signal or the error. It is 0 for the reasons whose message has no number.
        int16_t reason, detail;
        const char* first;   // row 8 of the message, after the file name is put in
        const char* second;  // row 9
    };
    // The first text is a printf format with one %s for the file name: the status case becomes
    // "Unable to start joytest.exe: it ended at once with status 127." for the test. A literal
    // percent sign in a new case would have to be doubled.
    const Case cases[] = {
        {RUN_NO_MEMORY, 0, "Not enough memory to start %s.", "(C)ontinue"},
        {RUN_NOT_PROGRAM, 0, "%s is not a program.", "(C)ontinue"},
        {RUN_ENDED_STATUS, 127, "Unable to start %s: it ended at once with status 127.", "(C)ontinue"},
        {RUN_ENDED_SIGNAL, 9, "Unable to start %s: it was ended at once by signal 9.", "(C)ontinue"},
        {RUN_REFUSED, 26, "Unable to start %s (error 26).", "(C)ontinue"},
        {RUN_NOT_FOUND, 0, "Unable to start %s!", "It must be in the current directory.  (C)ontinue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        ScriptedMachine sm;
        sm.poll_limit = 400000;
        for (const char* file : {"joytest.exe", "joysetup.exe"}) sm.program_fails(file, c.reason, c.detail);
        sm.write_file("runeforg.opt", std::string(492, '\0'));
        std::vector<std::string> said;
        // Both message rows go into one string with a bar between them, so that the check below
        // can tell row 8 from row 9.
        auto grab = [&](host::Machine&) { said.push_back(sm.text(0, 8, 80) + "|" + sm.text(0, 9, 80)); };
        sm.at_poll(20, act::key(KEY_ENTER));  // the test
        sm.at_poll(60, grab);
        sm.at_poll(70, act::type("c"));
        sm.at_poll(120, act::key(KEY_DOWN));
        sm.at_poll(130, act::key(KEY_ENTER));  // the setup
        sm.at_poll(180, grab);
        sm.at_poll(190, act::type("c"));
        bool menu_back = false;
        // Read after the second message has been answered and before Esc. The bar must still be on
        // the item whose start failed, not back on the test.
        sm.at_poll(230, [&](host::Machine&) { menu_back = highlighted(sm) == SHELL_ITEM_SETUP; });
        sm.at_poll(240, act::key(KEY_ESC));
        EXPECT_EQ(sm.run_app(shell_main, {"rf.exe"}).status, 0);
        EXPECT_TRUE(menu_back) << "the menu stays on the setup";
        ASSERT_EQ(said.size(), 2u);
        const char* files[2] = {"joytest.exe", "joysetup.exe"};
        for (int i = 0; i < 2; ++i) {
            // The longest line these cases make has 63 characters, so nothing is cut off; a longer
            // format could be.
            char want[80];
            std::snprintf(want, sizeof want, c.first, files[i]);
            // The two blanks prove that the message ends there. Without them a line with more text
            // after the expected part would pass too.
            EXPECT_NE(said[i].find(std::string(want) + "  "), std::string::npos) << said[i];
            // Searching only from the bar on keeps a match in row 8 from counting as one in row 9.
            EXPECT_NE(said[i].substr(said[i].find('|')).find(c.second), std::string::npos) << said[i];
        }
    }
}

TEST(ProgramNames, ADotExeNameAlsoFindsTheExecutableWithoutTheExtension) {
    struct Case {
        const char* name;
        std::vector<std::string> files;  // made executable, each starting itself
        std::vector<std::string> plain;  // there, but not executable
        const char* asked;
        const char* started;  // nullptr: nothing starts
    };
    // The order these cases fix: the name as asked, in any letter case, wins over the name without
    // .exe, again in any case. So with both rf and RF.EXE there, rf.exe starts RF.EXE. Only .exe
    // is dropped, and a file without execute permission is passed over.
    const Case cases[] = {
        {"the Linux name", {"rf"}, {}, "rf.exe", "rf"},
        {"upper-case DOS name", {"rf"}, {}, "RF.EXE", "rf"},
        {"upper-case Linux name", {"RF"}, {}, "rf.exe", "RF"},
        {"an exact rf.exe comes first", {"rf", "rf.exe"}, {}, "rf.exe", "rf.exe"},
        {"RF.EXE in another case comes first too", {"rf", "RF.EXE"}, {}, "rf.exe", "RF.EXE"},
        {"a file that is not executable is not a program", {}, {"rf"}, "rf.exe", nullptr},
        {"only .EXE names", {"rf"}, {}, "rf.com", nullptr},
        {"nothing there", {}, {}, "joysetup.exe", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMachine sm;
        std::string started;
        for (const std::string& f : c.files) {
            // Each callback keeps its own copy of the name but shares the one result string, so
            // that string tells which of several files was started.
            sm.program(f, [&started, f](const std::vector<std::string>&) {
                started = f;
                return 3;
            });
            ASSERT_EQ(::chmod(sm.host_path(f).c_str(), 0755), 0);
        }
        for (const std::string& f : c.plain) sm.program(f, [](const std::vector<std::string>&) { return 3; });
        // The name is given twice, as the file to find and as argument 0; the null pointer ends
        // the list. Status 3 comes only from a scripted program, which sets it apart from -1, no
        // start at all.
        int16_t status = run_program(RUN_WAIT, c.asked, c.asked, static_cast<const char*>(nullptr));
        if (c.started) {
            EXPECT_EQ(status, 3);
            EXPECT_EQ(started, c.started);
            EXPECT_EQ(sm.pc().start_failure, "");
        } else {
            EXPECT_EQ(status, -1);
            EXPECT_EQ(started, "");
            // A failed start must name both what was asked for and the folder that was searched;
            // after a successful one the text is empty.
            EXPECT_NE(sm.pc().start_failure.find(c.asked), std::string::npos) << sm.pc().start_failure;
            EXPECT_NE(sm.pc().start_failure.find(sm.dir()), std::string::npos) << sm.pc().start_failure;
        }
    }
}

// A folder whose name holds a newline or an escape sequence is named in the
// message with those bytes spelt out: the message stays one line and leaves
// the terminal's colours alone.
TEST(ProgramNames, ControlBytesInTheFolderAreSpeltOutInTheMessage) {
    ScriptedMachine sm;
    // Holds a newline, an escape byte and a tab. The hex escape ends at the bracket, which is not
    // a hex digit, so \x1b is a single byte.
    std::string odd = sm.dir() + "/two\nlines\x1b[31mred\t";
    ASSERT_EQ(::mkdir(odd.c_str(), 0755), 0);
    sm.pc().files.cwd = odd;
    EXPECT_EQ(run_program(RUN_WAIT, "rf.exe", "rf.exe", static_cast<const char*>(nullptr)), -1);
    const std::string& said = sm.pc().start_failure;
    // The doubled backslashes make this the spelt-out text: a backslash and an n for the newline,
    // and likewise \x1b and \t, with the ordinary characters between them unchanged.
    EXPECT_NE(said.find("two\\nlines\\x1b[31mred\\t"), std::string::npos) << said;
    // The loop takes the bytes as unsigned, since with a signed char a UTF-8 byte in the folder's
    // path would be negative and count as a control byte.
    for (unsigned char c : said) EXPECT_GE(c, 0x20) << said;
}

// An installed suite: the programs in the folder of the running program's
// executable, the person's files in the current directory.
TEST(ProgramNames, APlainNameIsLookedForBesideTheRunningProgramFirst) {
    struct Case {
        const char* name;
        std::vector<std::string> own;   // executables in the program's folder
        std::vector<std::string> here;  // executables in the current directory
        const char* asked;
        const char* started;  // "own/NAME" or "here/NAME"; nullptr: nothing starts
    };
    // A plain name is tried in the program's folder before the current directory, with the same
    // rules for letter case and .exe. A name with a drive or a backslash skips the program's
    // folder, so joytest there is not found for C:joytest.exe.
    const Case cases[] = {
        {"only beside the program", {"joytest"}, {}, "joytest.exe", "own/joytest"},
        {"beside the program before the current directory", {"joytest"}, {"joytest"}, "joytest.exe", "own/joytest"},
        {"the current directory when the program's folder has none", {"rf"}, {"joytest"}, "joytest.exe",
         "here/joytest"},
        {"letter case beside the program", {"JoyTest"}, {}, "JOYTEST.EXE", "own/JoyTest"},
        {"an exact name beside the program comes first", {"joytest", "JOYTEST.EXE"}, {}, "joytest.exe",
         "own/JOYTEST.EXE"},
        {"a path is not looked for beside the program", {"joytest"}, {}, "C:joytest.exe", nullptr},
        {"nor a drive's root", {"joytest"}, {}, "\\joytest.exe", nullptr},
        {"nowhere", {"rf"}, {"rf"}, "joysetup.exe", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMachine sm;
        std::string own = sm.dir() + "/OWN";
        ASSERT_EQ(::mkdir(own.c_str(), 0755), 0);
        // The two folders lie side by side, neither inside the other, so finding one path in the
        // message says nothing about the other.
        std::string here = sm.dir() + "/work";
        ASSERT_EQ(::mkdir(here.c_str(), 0755), 0);
        sm.pc().files.cwd = here;
        sm.pc().program_dir = own;
        std::string started;
        // The label, such as "own/joytest", tells two programs of the same name apart. It is local
        // to this helper and so has to be copied into the callback, which runs after the helper
        // has returned.
        auto make = [&](const std::string& where, const std::string& folder, const std::string& name) {
            std::string label = where + "/" + name;
            sm.program_at(folder + "/" + name, [&started, label](const std::vector<std::string>&) {
                started = label;
                return 4;
            });
        };
        for (const std::string& f : c.own) make("own", own, f);
        for (const std::string& f : c.here) make("here", here, f);
        int16_t status = run_program(RUN_WAIT, c.asked, c.asked, static_cast<const char*>(nullptr));
        if (c.started) {
            EXPECT_EQ(status, 4);
            EXPECT_EQ(started, c.started);
        } else {
            EXPECT_EQ(status, -1);
            EXPECT_EQ(started, "");
            const std::string& why = sm.pc().start_failure;
            EXPECT_NE(why.find(here), std::string::npos) << why;
            bool plain = std::string(c.asked).find_first_of(":\\") == std::string::npos;
            // Compares two truths, so it checks both ways: for a plain name the message must
            // mention the program's folder, and for a name with a drive or a path it must not, as
            // that folder was not searched.
            EXPECT_EQ(why.find(own) != std::string::npos, plain) << why;
        }
    }
}

TEST(ProgramNames, AShellStartedFromAnEmptyFolderStartsTheTestAndTheSetupFromItsOwn) {
    ScriptedMachine sm;
    sm.poll_limit = 400000;
    std::string own = sm.dir() + "/usr/bin";
    std::filesystem::create_directories(own);
    std::string here = sm.dir() + "/home";
    ASSERT_EQ(::mkdir(here.c_str(), 0755), 0);
    sm.pc().files.cwd = here;
    sm.pc().program_dir = own;
    std::vector<std::string> started;
    for (std::string name : {"joytest", "joysetup"}) {
        // Both programs end with 0. For the setup that moves the bar to the test, which is why the
        // second Enter needs no arrow key before it.
        sm.program_at(own + "/" + name, [&started, name](const std::vector<std::string>&) {
            started.push_back(name);
            return 0;  // the setup saved
        });
    }
    sm.at_poll(20, act::key(KEY_ENTER));  // the setup: no options file here
    sm.at_poll(60, act::key(KEY_ENTER));  // then the test
    ScriptedMachine::Outcome out = sm.run_app(shell_main, {"rf"});
    EXPECT_EQ(started, (std::vector<std::string>{"joysetup", "joytest"}));
    ASSERT_TRUE(out.replaced);
    // Both paths are brought to one form first, so a different spelling of the same place, through
    // a symbolic link for example, does not fail the test.
    EXPECT_EQ(std::filesystem::weakly_canonical(out.file), std::filesystem::weakly_canonical(own + "/joytest"));
    // The shell itself must leave nothing in the person's current directory.
    EXPECT_TRUE(std::filesystem::is_empty(here));
}

// The top bar names what the programs' game port follows, right-aligned to
// column 77 after "Rune-Forge", cut to the room there is; again once a
// program it waited for has ended (a pad may have come meanwhile).
TEST_F(Shell, TheTopBarNamesWhatThePortFollowsAndAgainAfterAProgram) {
    const std::string long_name(80, 'n');
    std::string before, after;
    bool bar_colour = false;
    sm.pc().port.set_source("console-style pad");
    sm.program("joystat.exe", [&](const std::vector<std::string>&) {
        // The source changes while the shell is waiting, so the new name can show only if the
        // shell asks for it again afterwards. The control bytes come after 80 letters, past the
        // point where the name is cut.
        sm.pc().port.set_source(long_name + "\x1b]2;");
        return 0;
    });
    sm.at_poll(10, [&](host::Machine&) { before = sm.text(0, 0, 80); });
    sm.at_poll(20, act::key(KEY_DOWN));
    sm.at_poll(30, act::key(KEY_ENTER));
    sm.at_poll(70, [&](host::Machine&) {
        after = sm.text(0, 0, 80);
        bar_colour = sm.attrs_are(0, 0, 80, 0x70);
    });
    sm.at_poll(80, act::key(KEY_ESC));
    ASSERT_EQ(run({"rf.exe"}).status, 0);
    // The row adds up to 80: 12 for the indented title, 49 blanks, 17 for the name and 2 blanks.
    // The name thus fills columns 61 to 77, counted from 0.
    EXPECT_EQ(before, "  Rune-Forge" + std::string(49, ' ') + "console-style pad  ");
    // A name too long for the bar keeps two blanks on either side. For the row to be 80 wide, 64
    // letters must be left, in columns 14 to 77.
    EXPECT_EQ(after, "  Rune-Forge" + std::string(2, ' ') + std::string(SHELL_SOURCE_MAX, 'n') + "  ");
    EXPECT_TRUE(bar_colour);
}
