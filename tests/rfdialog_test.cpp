// rfdialog's command line and its steps, on the scripted machine.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "rfdialog/rfdialog.h"
#include "ui/filedlg.h"
#include "support/ui_script.h"

using uitest::Script;
namespace act = host::act;

// The strings are taken by value because argv needs writable characters that live until
// rfdialog_check returns. The program name goes in front, as a shell would pass it, so a test
// lists only the words after it.
static int check(std::vector<std::string> args, std::string* why = nullptr) {
    args.insert(args.begin(), "rfdialog");
    // The pointers lead into the strings of args, so args must not grow or move once this list is
    // filled. No null closes the list; the count alone bounds it.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    char message[200] = "";
    int r = rfdialog_check(static_cast<int>(argv.size()), argv.data(), message, sizeof message);
    if (why) *why = message;
    return r;
}

// No machine is scripted here, so each row is judged from its words before a step can run. The
// save row with an unreadable file is refused at this stage too, not halfway through a run.
TEST(RfDialog, CommandLineChecks) {
    // Rows often sit on both sides of a limit: select takes Y 19 and refuses 20, and three menu
    // items from row 23 would need row 25 on a screen that ends at 24. After line's three numbers
    // a bare "menu" starts a new step with exactly the five arguments it needs, while after "--"
    // it can only be text, since a menu without arguments would be refused.
    struct Case {
        std::vector<std::string> args;
        // A part of the message is enough, so the wording around it can change without touching
        // the table.
        const char* says;  // nullptr: accepted
    } cases[] = {
        {{}, "no step"},
        {{"frobnicate"}, "not a step"},
        {{"msgbox", "only one"}, "msgbox needs 2"},
        {{"msgbox", "line", "menu"}, nullptr},  // fixed arguments may look like steps
        {{"line", "5", "5", "10", "menu", "1", "1", "5", "1", "a"}, nullptr},
        {{"line", "5", "5", "10", "--", "menu"}, nullptr},
        {{"line", "5", "x", "10"}, "Y must be"},
        {{"line", "75", "5", "10"}, "on the screen"},
        {{"line", "5", "5", "3", "toolong"}, "longer than MAX"},
        {{"input", "2", "23", "10", "Name: "}, "window must lie"},
        {{"menu", "5", "5", "10", "1"}, "menu needs 5"},
        {{"menu", "5", "23", "10", "1", "a", "b", "c"}, "do not fit"},
        {{"bar", "0", "1", std::string(80, 'x')}, "more than the 80"},
        {{"select", "5", "7", "Load: ", "DAT"}, "EXT must begin"},
        {{"select", "5", "7", "Load: ", ".DAT", "SUB"}, "DIR must be"},
        {{"select", "31", "7", "Load: ", ".DAT"}, "at most 36"},
        {{"select", "5", "19", "Load: ", ".DAT"}, nullptr},
        {{"select", "5", "20", "Load: ", ".DAT"}, "Y must be 1 to 19"},
        {{"select", "5", "24", "Load: ", ".DAT"}, "Y must be 1 to 19"},
        {{"load", "Load: ", ".DAT", "", "70000", "out"}, "SIZE"},
        {{"load", "Load: ", ".DAT", "", "10", "out", "forget"}, "remember"},
        {{"save", "Save: ", ".DAT", "X", "/nonexistent/file"}, "cannot read"},
        {{"delete", "Delete: ", ".DAT", ""}, nullptr},
    };
    // A run takes as many steps as its answers have room for, and says so
    // beyond that.
    std::vector<std::string> hundred, more;
    // Each step is three words, so the list holds 300 arguments; the limit counts steps, not
    // words.
    for (int k = 0; k < 100; ++k) hundred.insert(hundred.end(), {"msgbox", "Hi", "(O)k"});
    more = hundred;
    // The 101st step is as valid as the others, so the count alone can cause the refusal.
    more.insert(more.end(), {"msgbox", "Hi", "(O)k"});
    EXPECT_EQ(check(hundred), 0);
    std::string why;
    EXPECT_EQ(check(more, &why), RFD_USAGE);
    EXPECT_NE(why.find("at most 100 steps"), std::string::npos) << why;

    for (const Case& c : cases) {
        std::string why;
        int r = check(c.args, &why);
        // The joined words name the failing row, since the rows have no titles of their own.
        std::string line;
        for (auto& a : c.args) line += a + " ";
        if (c.says == nullptr) {
            EXPECT_EQ(r, 0) << line << ": " << why;
        } else {
            EXPECT_EQ(r, RFD_USAGE) << line;
            EXPECT_NE(why.find(c.says), std::string::npos) << line << ": " << why;
        }
    }
}

TEST(RfDialog, StepsRunInOrderAndTheCurrentNameCarriesFromLoadToSave) {
    host::ScriptedMachine sm;
    // Five bytes, the same as the SIZE given to the load step below, so the whole file should
    // reach out.bin.
    sm.write_file("LEVEL.DAT", "hello");
    std::string out_file = sm.host_path("out.bin"), in_file = sm.host_path("in.bin");
    sm.write_file("in.bin", "bye");
    // The look callbacks set these while the program runs, when the screen can still be seen; they
    // are tested after run_app returns.
    bool background = false, asked = false;
    // The actions are used up in the order of the steps, so a step added to the command line needs
    // its keys at the same place here. The first look comes before any key and sees the
    // background. Its character goes through uint8_t because a plain char may be signed, and 0xB0
    // would then compare as a negative number.
    Script(sm)
        .look([&] { background = static_cast<uint8_t>(sm.text(0, 0, 1)[0]) == 0xB0 && sm.attr(0, 0) == 0x31; })
        .type("E")                                   // msgbox
        .type("ab").then(act::key(KEY_ENTER))  // line
        .keys({KEY_DOWN, KEY_ENTER})     // menu: item 2
        .keys({KEY_RIGHT, KEY_ENTER})    // bar: item 2
        .keys({KEY_DOWN, KEY_ENTER})     // load LEVEL
        .then(act::key(KEY_ENTER))             // save under LEVEL.DAT
        .look([&] { asked = sm.text(8, 8, 4) == "This"; })
        .type("x");
    // "remember" on the load step is what lets save offer LEVEL.DAT, so that Enter alone accepts
    // it. Both host files are passed by their full paths, while the dialogs work with names on the
    // scripted machine.
    auto r = sm.run_app(rfdialog_main, {"rfdialog", "msgbox", "Hi", "(E)xit", "line", "5", "3", "10", "menu", "10",
                                        "5", "8", "1", "One", "Two", "bar", "0", "1", "File", "Edit", "load",
                                        "Load: ", ".DAT", "", "5", out_file, "remember", "save", "Save: ", ".DAT",
                                        "X", in_file});
    EXPECT_EQ(r.status, RFD_DONE);
    EXPECT_TRUE(background);
    EXPECT_FALSE(asked) << "saving back to the loaded file asks nothing";
    // There is one line per step, in order. The msgbox answer is the whole key word: scan code
    // 0x12 and character 0x45 for E make 0x1245, which is 4677. The line step gives its text after
    // the number, and the two choices count from 1.
    EXPECT_STREQ(rfdialog_output(), "4677\n2 ab\n2\n2\n1\n1\n");
    std::string bytes;
    ASSERT_TRUE(sm.read_file("out.bin", bytes));
    EXPECT_EQ(bytes, "hello");
    ASSERT_TRUE(sm.read_file("LEVEL.DAT", bytes));
    // The loaded file now holds the contents of in.bin, so save replaced it rather than writing
    // elsewhere.
    EXPECT_EQ(bytes, "bye");
    EXPECT_STREQ(file_current_name, "LEVEL.DAT");
}

// The three steps stand for a file list, a message and a menu, which must all treat Escape alike.
TEST(RfDialog, EscapeGivesUpAnyStepAndEndsTheRunWithStatusOne) {
    const std::vector<std::string> steps[] = {
        {"select", "5", "7", "Pick: ", ".DAT"},
        {"msgbox", "Save changes?", "(Y)es (N)o"},
        {"menu", "10", "5", "8", "1", "One", "Two"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step[0]);
        // A new machine for each step keeps keys and files of one round out of the next.
        host::ScriptedMachine sm;
        sm.write_file("A.DAT", "a");
        Script(sm).then(act::key(KEY_ESC));
        std::vector<std::string> argv = {"rfdialog"};
        argv.insert(argv.end(), step.begin(), step.end());
        // This extra step is there to be skipped: had it run, a second line would follow the "0"
        // in the output.
        argv.insert(argv.end(), {"msgbox", "not", "shown"});
        auto r = sm.run_app(rfdialog_main, argv);
        EXPECT_EQ(r.status, RFD_GAVE_UP);
        EXPECT_STREQ(rfdialog_output(), "0\n");
    }
}

TEST(RfDialog, AFailedDeleteSaysSoAndAnswersDifferentlyFromGivingUp) {
    host::ScriptedMachine sm;
    sm.write_file("A.DAT", "a");
    // The fault strikes only when the deletion is tried, so the dialog still lists the file and
    // asks as usual.
    sm.pc().files.faults.fail_delete = true;
    std::string message;
    // Down and Enter pick A.DAT, d confirms, and c leaves the error box. The look must stand
    // before the c, while the box is still up; it reads 17 and 10 cells, the exact lengths of the
    // two texts.
    Script(sm)
        .keys({KEY_DOWN, KEY_ENTER})
        .type("d")
        .look([&] { message = sm.text(32, 8, 17) + "|" + sm.text(32, 9, 10); })
        .type("c");
    auto r = sm.run_app(rfdialog_main, {"rfdialog", "delete", "Delete: ", ".DAT", "", "msgbox", "not", "shown"});
    // A script can tell the two endings apart by status and by answer: -1 here, 0 after Escape. In
    // both, the msgbox that follows adds no line.
    EXPECT_EQ(r.status, RFD_FAILED);
    EXPECT_EQ(message, "Unable to Delete!|(C)ontinue");
    EXPECT_STREQ(rfdialog_output(), "-1\n");
    EXPECT_NE(std::string(rfdialog_error()).find("A.DAT"), std::string::npos) << rfdialog_error();
    EXPECT_TRUE(sm.exists("A.DAT"));
}

TEST(RfDialog, AnswersThatCannotBeWrittenAreAnError) {
    struct Case {
        const char* what;
        FILE* out;
    } cases[] = {
        {"a full disk", fopen("/dev/full", "w")},
        {"a closed output", tmpfile()},
    };
    // The FILE stays open while its descriptor is gone, so a write may seem to succeed into the
    // buffer and fail only when flushed. /dev/full behaves the same way, so rfdialog_finish has to
    // notice errors at the flush as well.
    close(fileno(cases[1].out));  // what a stream on a closed descriptor meets
    for (const Case& c : cases) {
        ASSERT_NE(c.out, nullptr) << c.what;
        char said[200] = "";
        FILE* err = fmemopen(said, sizeof said, "w");
        // The steps succeeded, yet the status must not be RFD_DONE, or a caller would trust
        // answers it never got.
        EXPECT_EQ(rfdialog_finish(RFD_DONE, "1\n", c.out, err), RFD_USAGE) << c.what;
        // Closing flushes the memory stream, so said is complete only after this.
        fclose(err);
        EXPECT_NE(std::string(said).find("cannot write the answers"), std::string::npos) << c.what << ": " << said;
        fclose(c.out);
    }
    // The counterpart: when the write works, the status passes through unchanged, even one that is
    // not success.
    char got[16] = "";
    FILE* out = fmemopen(got, sizeof got, "w");
    EXPECT_EQ(rfdialog_finish(RFD_GAVE_UP, "0\n", out, stderr), RFD_GAVE_UP) << "written: the step's own status";
    fclose(out);
    EXPECT_STREQ(got, "0\n");
}
