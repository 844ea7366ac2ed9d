// The file selector and its directory listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/alloc.h"
#include "ui/filesel.h"
#include "ui/window.h"
#include "platform/codes.h"
#include "support/ui_script.h"

using uitest::Bench;
using uitest::Script;
namespace act = host::act;
namespace fs = std::filesystem;

// A path buffer of exactly the size the dialog may fill, on the heap so that
// AddressSanitizer sees any byte written past it.
struct PathBuffer {
    // The size covers the longest path of FSEL_PATH_MAX characters, the extension the dialog
    // appends, and the closing NUL. A test that passes a longer extension to the dialog must pass
    // the same one here, or the buffer is too short.
    explicit PathBuffer(const char* start, const char* ext = ".DAT")
        : size(FSEL_PATH_MAX + strlen(ext) + 1), bytes(new char[size]) {
        // Copies only the starting text and its NUL; the bytes after it stay uninitialised. The
        // start must fit in size, since strcpy does not check.
        strcpy(bytes.get(), start);
    }
    char* get() { return bytes.get(); }
    // Must stay declared before bytes: members are initialised in declaration order, and the
    // allocation takes its length from this one.
    size_t size;
    std::unique_ptr<char[]> bytes;
};

// B.DAT is made before A.DAT although the tests expect A first in the list. C.TXT and NOEXT should
// be filtered out by ".DAT", and SUB holds other names, so a list shows which directory it came
// from.
static void make_files(host::ScriptedMachine& sm) {
    for (const char* n : {"B.DAT", "A.DAT", "C.TXT", "NOEXT"}) sm.write_file(n, "x");
    fs::create_directory(sm.host_path("SUB"));
    sm.write_file("SUB/X.DAT", "x");
    sm.write_file("SUB/Y.DAT", "x");
}

TEST(DirList, ListsBaseNamesAfterABlankEntryAndTellsAMissingDirectory) {
    Bench b;
    for (const char* n : {"ONE.DAT", "TWO.DAT", "NOEXT", "ONE.TXT"}) b.sm.write_file(n, "");
    fs::create_directory(b.sm.host_path("EMPTY"));
    fs::create_directory(b.sm.host_path("DIR.DAT"));
    char table[FSEL_NAMES * FSEL_ENTRY];
    // Filling with '?' leaves no NUL in the table, so the string checks below can pass only on
    // bytes that dir_list wrote.
    memset(table, '?', sizeof table);
    // The count includes the blank entry: blank, ONE and TWO make 3. Entries are 9 bytes apart,
    // room for an 8-character base name and its NUL, which is why the names are read at offsets 9
    // and 18.
    EXPECT_EQ(dir_list("*.DAT", "", table), 3) << "the directory DIR.DAT is not listed";
    EXPECT_STREQ(table, "");
    EXPECT_STREQ(table + 9, "ONE");
    EXPECT_STREQ(table + 18, "TWO");
    // A pattern without a dot matches only names without an extension, so the result is the blank
    // entry and NOEXT. The directory EMPTY has no extension either, but is left out like DIR.DAT.
    EXPECT_EQ(dir_list("*", "", table), 2);
    EXPECT_STREQ(table + 9, "NOEXT");

    // A subdirectory always holds "." and "..": an empty one, or one holding
    // only names no DOS path can reach, is there, with the blank entry alone.
    fs::create_directory(b.sm.host_path("LONGONLY"));
    b.sm.write_file("LONGONLY/a long name.dat", "");
    // The same directory is also reached in lower case and through a leading ".\\", so neither
    // spelling may be taken for a missing one.
    for (const char* dir : {"EMPTY\\", "empty\\", "LONGONLY\\", ".\\EMPTY\\"}) {
        memset(table, '?', sizeof table);
        // A result of 1 means the directory is there but has no match; 0 is kept for a directory
        // that cannot be found, as in the cases further down.
        EXPECT_EQ(dir_list("*.DAT", dir, table), 1) << dir;
        EXPECT_STREQ(table, "") << dir;
        EXPECT_EQ(b.sm.screen(), b.before) << dir << ": no message";
    }
    struct Case {
        // Three ways to be missing: a name that does not exist, a plain file used as a directory,
        // and another drive.
        const char* dir;
    } missing[] = {{"NOPE\\"}, {"ONE.DAT\\"}, {"D:\\"}};
    for (const Case& c : missing) {
        std::string shown;
        // The bench is shared by these cases and its poll count keeps growing, so the steps are
        // placed relative to the present count. The look must come before "c", which dismisses the
        // message.
        Script(b.sm, b.sm.polls() + 20).look([&] { shown = b.sm.text(26, 8, 29); }).type("c");
        // Overwrites the blank left by an earlier call, so the check for "" proves that the
        // failing call blanks the first entry too.
        table[0] = 'x';
        EXPECT_EQ(dir_list("*.DAT", c.dir, table), 0) << c.dir;
        EXPECT_EQ(shown, "This directory doesn't exist!") << c.dir;
        EXPECT_STREQ(table, "");
    }
    EXPECT_EQ(b.sm.screen(), b.before);
}

TEST(FileSelect, AnEmptyCurrentFolderOpensWithTheBlankRowAlone) {
    Bench b;
    b.sm.pc().files.root = "/";  // the current folder lies below the drive's root, as in a terminal
    fs::create_directory(b.sm.host_path("SUB"));
    PathBuffer path("");
    std::string row, below;
    Script(b.sm)
        .look([&] {
            // The dialog is opened on row 7, so the list's first row is 9. With one entry the
            // bottom frame must follow on row 10.
            row = b.sm.text(13, 9, 9);
            below = b.sm.text(13, 10, 1);
        })
        .then(act::key(KEY_ESC));
    EXPECT_EQ(file_select(5, 7, "Load: ", ".DAT", path.get()), 0);
    EXPECT_EQ(row, "         ") << "the blank entry";
    EXPECT_EQ(static_cast<uint8_t>(below[0]), 0xCD) << "the list's bottom frame right under it";
    EXPECT_EQ(b.sm.screen(), b.before);
}

TEST(DirList, KeepsTheFirst99Names) {
    Bench b;
    for (int k = 0; k < 120; ++k) b.sm.write_file("F" + std::to_string(1000 + k) + ".DAT", "");
    static char table[FSEL_NAMES * FSEL_ENTRY];
    // The files run from F1000 to F1119, but the count stops at 100: the blank entry and 99 names.
    // Entry 1 is F1000, so entry 99 is F1098.
    EXPECT_EQ(dir_list("*.DAT", "", table), 100);
    EXPECT_STREQ(table + 9 * 99, "F1098");
}

TEST(FileSelect, LayoutListAndChoiceByKeys) {
    Bench b;
    make_files(b.sm);
    PathBuffer path("");
    // The expectations inside the look are skipped silently if that step is never reached; this
    // flag turns that into a failure.
    bool drawn = false;
    Script(b.sm)
        .look([&] {
            auto& sm = b.sm;
            // Input window inside 5..42 on row 7, prompt, 30-column field at 13.
            EXPECT_EQ(static_cast<uint8_t>(sm.text(4, 6, 1)[0]), 0xC9);
            EXPECT_EQ(static_cast<uint8_t>(sm.text(43, 7, 1)[0]), 0xBA);
            EXPECT_EQ(sm.text(6, 7, 6), "Load: ");
            EXPECT_EQ(sm.attr(6, 7), 0x1E);
            // Row 8 is shared: it is the input window's bottom frame and the list's top frame, so
            // the list's corners and title line are drawn over the window's edge.
            EXPECT_EQ(sm.text(12, 8, 11), "\xBB \xC4\xC4\xC4\xC4\xC4\xC4\xC4 \xC9");
            EXPECT_TRUE(sm.attrs_are(12, 8, 11, 0x1E));
            // The list: the blank entry, A, B; three rows high.
            EXPECT_EQ(sm.text(13, 9, 9), "         ");
            EXPECT_EQ(sm.text(13, 10, 9), "A        ");
            EXPECT_EQ(sm.text(13, 11, 9), "B        ");
            EXPECT_EQ(static_cast<uint8_t>(sm.text(13, 12, 1)[0]), 0xCD) << "bottom frame under row 3";
            EXPECT_TRUE(sm.attrs_are(13, 9, 9, 0x14)) << "the bar on the blank entry";
            EXPECT_TRUE(sm.attrs_are(13, 10, 8, 0x1B));
            // The cursor position counts from 1 while text() counts from 0, so the field's first
            // cell, column 13 on row 7, reads as 14 and 8. With "B" in the field it moves on to
            // 15.
            EXPECT_EQ(sm.pc().cursor_column, 14);
            EXPECT_EQ(sm.pc().cursor_row, 8);
            EXPECT_EQ(win_depth, 2);
            drawn = true;
        })
        .keys({KEY_DOWN, KEY_DOWN})
        .look([&] {
            EXPECT_EQ(b.sm.text(13, 7, 3), "B  ");
            EXPECT_EQ(b.sm.attr(13, 7), 0x1F);
            EXPECT_TRUE(b.sm.attrs_are(13, 11, 9, 0x14));
            EXPECT_EQ(b.sm.pc().cursor_column, 15);
        })
        .keys({KEY_DOWN, KEY_UP, KEY_ENTER});
    // The result is the length of the path without its extension: 1 for "A", although the buffer
    // then holds "A.DAT".
    EXPECT_EQ(file_select(5, 7, "Load: ", ".DAT", path.get()), 1);
    EXPECT_TRUE(drawn);
    EXPECT_STREQ(path.get(), "A.DAT");
    EXPECT_EQ(b.sm.screen(), b.before);
    EXPECT_EQ(win_depth, 0);
    EXPECT_EQ(b.sm.pc().cursor_column, 80);
}

TEST(FileSelect, TypedBackslashMovesTheListToThatDirectory) {
    Bench b;
    make_files(b.sm);
    PathBuffer path("");
    Script(b.sm)
        .type("sub\\")
        .look([&] {
            // The list is placed under the end of the typed directory: four characters move its
            // names from column 13 to 17, and its left frame to 16.
            EXPECT_EQ(b.sm.text(16, 8, 11), "\xBB \xC4\xC4\xC4\xC4\xC4\xC4\xC4 \xC9") << "list under column 4";
            EXPECT_EQ(b.sm.text(17, 10, 1), "X");
            EXPECT_EQ(b.sm.text(17, 11, 1), "Y");
            // A cell takes two bytes and a row 160, so this is the character at column 13 of row
            // 10, where A stood in the first list.
            EXPECT_EQ(b.sm.screen()[10 * 160 + 13 * 2], b.before[10 * 160 + 13 * 2]) << "the old list is gone";
        })
        .then(act::key(KEY_DOWN))
        .look([&] { EXPECT_EQ(b.sm.text(13, 7, 6), "sub\\X "); })
        .then(act::key(KEY_ENTER));
    // The directory counts towards the length, so "sub\\X" gives 5. Its letters stay in the case
    // they were typed.
    EXPECT_EQ(file_select(5, 7, "Load: ", ".DAT", path.get()), 5);
    EXPECT_STREQ(path.get(), "sub\\X.DAT");
    EXPECT_EQ(b.sm.screen(), b.before);
}

TEST(FileSelect, RefusedBackslashesAreTakenBack) {
    struct Case {
        const char* typed;
        bool message;
        const char* field;
    } cases[] = {
        {"NOPE\\", true, "NOPE "},
        // Doubled: the path is searched, says it does not exist, and the
        // second backslash is taken back; the list stays SUB's.
        {"SUB\\\\", true, "SUB\\ "},
    };
    for (const Case& c : cases) {
        Bench b;
        make_files(b.sm);
        PathBuffer path("");
        std::string message, field, list;
        Script s(b.sm);
        s.type(c.typed);
        // The look is timed by poll because the dialog is inside the message at that moment. Both
        // inputs have 5 characters, which gives poll 50 * 5 + 20 = 270, after the last backslash
        // and before the "c" that dismisses the message.
        if (c.message) {
            // The message appears while the last backslash is handled.
            b.sm.at_poll(50 * strlen(c.typed) + 20, [&](host::Machine&) { message = b.sm.text(26, 8, 29); });
            s.type("c");
        }
        s.look([&] {
            field = b.sm.text(13, 7, 6);
            // Reads both places a list can be: nine cells at column 13 for the current
            // directory's, then five at column 17 for SUB's. The check further down picks the half
            // that applies.
            list = b.sm.text(13, 10, 9) + b.sm.text(17, 10, 5);
        });
        std::string chosen;
        // Choosing an entry after the refusal shows that the directory put before the name still
        // matches the list on screen; a refused path must not leak into it.
        s.then(act::key(KEY_DOWN)).look([&] { chosen = b.sm.text(13, 7, 6); });
        s.then(act::type("Q")).then(act::key(KEY_ESC));
        EXPECT_EQ(file_select(5, 7, "Load: ", ".DAT", path.get()), 0) << c.typed;
        EXPECT_EQ(message, c.message ? "This directory doesn't exist!" : "") << c.typed;
        EXPECT_EQ(field.substr(0, strlen(c.field)), c.field) << c.typed;
        bool in_sub = c.typed[0] == 'S';
        EXPECT_EQ(in_sub ? list.substr(9) : list.substr(0, 9), in_sub ? "X    " : "A        ") << c.typed;
        EXPECT_EQ(chosen, in_sub ? "SUB\\X " : "A     ") << c.typed << ": the names chosen are the names shown";
        EXPECT_EQ(b.sm.screen(), b.before);
    }
}

TEST(FileSelect, AMissingFileIsReportedAndReenteredOrGivenUp) {
    Bench b;
    make_files(b.sm);
    PathBuffer path("");
    std::string message, field;
    // The message is raised twice. R returns to the field with its text kept, so a second Enter
    // fails on the same name, and the lower-case e then ends the dialog with 0.
    Script(b.sm)
        .type("zz")
        .then(act::key(KEY_ENTER))
        .look([&] { message = b.sm.text(25, 8, 31) + "|" + b.sm.text(25, 9, 21); })
        .type("R")
        .look([&] { field = b.sm.text(13, 7, 4); })
        .then(act::key(KEY_ENTER))
        .type("e");
    EXPECT_EQ(file_select(5, 7, "Load: ", ".DAT", path.get()), 0);
    EXPECT_EQ(message, "Sorry, the file does not exist!|(R)eenter name (E)xit");
    EXPECT_EQ(field, "zz  ") << "the typed name stays, without the extension";
    EXPECT_EQ(b.sm.screen(), b.before);
}

TEST(FileSelect, AfterTheMissingFileMessageThePointerGoesBackToTheSelectedRow) {
    // Whether the answer goes back to the dialog or gives it up, the pointer
    // is put on the middle of the selected row's first cell: column 13, row 9.
    for (const char* answer : {"R", "e"}) {
        Bench b;
        make_files(b.sm);
        PathBuffer path("");
        Script s(b.sm);
        // The log is cleared after Enter and before the answer, so pointer placements from when
        // the dialog opened cannot satisfy the check.
        s.type("zz").then(act::key(KEY_ENTER)).then([&](host::Machine&) { b.sm.clear_log(); }).type(answer);
        // Only R leaves the dialog open and needs Escape to end it; e has ended it already.
        if (answer[0] == 'R') s.then(act::key(KEY_ESC));
        EXPECT_EQ(file_select(5, 7, "Load: ", ".DAT", path.get()), 0) << answer;
        std::vector<std::pair<int, int>> moves;
        for (const host::Record& r : b.sm.calls(host::Record::MOUSE_CALL))
            if (r.in.ax == MOUSE_SET_POSITION) moves.emplace_back(r.in.cx, r.in.dx);
        ASSERT_FALSE(moves.empty()) << answer;
        // A cell is 8 units each way and 4 reaches its middle, so the expected position is 108,
        // 76.
        EXPECT_EQ(moves.back(), std::make_pair(13 * 8 + 4, 9 * 8 + 4)) << answer;
        EXPECT_EQ(b.sm.screen(), b.before) << answer;
    }
}

TEST(FileSelect, ThePointerSelectsAndAClickAccepts) {
    Bench b;
    make_files(b.sm);
    PathBuffer path("");
    std::string field;
    Script(b.sm)
        .then(act::mouse_to(14 * 8, 11 * 8))
        .look([&] { field = b.sm.text(13, 7, 2); })
        .then(act::buttons(host::MouseDriver::LEFT))
        .then(act::buttons(0));
    EXPECT_EQ(file_select(5, 7, "Load: ", ".DAT", path.get()), 1);
    EXPECT_EQ(field, "B ");
    EXPECT_STREQ(path.get(), "B.DAT");
    EXPECT_EQ(b.sm.screen(), b.before);
}

TEST(FileSelect, AClickOnAnEOfTheMissingFileMessageGivesUp) {
    struct Case {
        int column;
        int result;
    } cases[] = {{29, 0} /* the e of Reenter */, {41, 0} /* E of Exit */, {30, 1} /* n: back, then Enter on A */};
    // The click counts as the character under it. The line "(R)eenter name (E)xit" starts at
    // column 25, so 29 is the second e of "Reenter", 30 the n and 41 the E.
    for (const Case& c : cases) {
        Bench b;
        make_files(b.sm);
        PathBuffer path("");
        Script s(b.sm);
        s.type("zz").then(act::key(KEY_ENTER)).click(c.column, 9);
        if (c.result) s.keys({KEY_DOWN, KEY_ENTER});
        EXPECT_EQ(file_select(5, 7, "Load: ", ".DAT", path.get()), c.result) << c.column;
        EXPECT_EQ(b.sm.screen(), b.before);
    }
}

TEST(FileSelect, ALongListScrollsByKeysAndByThePointer) {
    Bench b;
    for (int k = 0; k < 120; ++k) b.sm.write_file("F" + std::to_string(1000 + k) + ".DAT", "");
    PathBuffer path("");
    // y = 12: at most 8 rows.  The pointer pushed against the bottom row
    // scrolls one entry a row of movement.
    std::string after_keys, after_mouse, field;
    Script s(b.sm);
    for (int k = 0; k < 10; ++k) s.then(act::key(KEY_DOWN));
    // With the blank as entry 0, ten Downs select entry 10, F1009. Rows 14 to 21 show eight
    // entries, so the top one is entry 3, F1002.
    s.look([&] { after_keys = b.sm.text(12, 14, 5) + "/" + b.sm.text(12, 21, 5); });
    // Up one row, then twice down against the bottom: the dialog puts the
    // pointer back a row each time, so each counts as a movement.
    s.then(act::mouse_to(12 * 8, 20 * 8)).then(act::mouse_to(12 * 8, 21 * 8)).then(act::mouse_to(12 * 8, 21 * 8));
    s.look([&] {
        after_mouse = b.sm.text(12, 14, 5) + "/" + b.sm.text(12, 21, 5);
        field = b.sm.text(12, 12, 5);
    });
    s.then(act::key(KEY_ESC));
    EXPECT_EQ(file_select(5, 12, "List ", ".DAT", path.get()), 0);
    EXPECT_EQ(after_keys, "F1002/F1009") << "entry 10 on the last row";
    EXPECT_EQ(after_mouse, "F1004/F1011");
    // Row 20 first selects F1008. Each push to row 21 scrolls by one and puts the pointer back on
    // row 20, so the selection ends on F1010, one row above F1011.
    EXPECT_EQ(field, "F1010");
    EXPECT_EQ(b.sm.screen(), b.before);
}

TEST(FileSelect, TheFieldTakes30CharactersAndALongChoiceShowsItsTail) {
    Bench b;
    fs::create_directories(b.sm.host_path("ABCDEFGH/ABCDEFGH/ABCDEFGH"));
    b.sm.write_file("ABCDEFGH/ABCDEFGH/ABCDEFGH/LONGNAME.DAT", "x");
    PathBuffer path("ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\");  // 27 characters
    std::string field, frame;
    Script(b.sm)
        .then(act::key(KEY_DOWN))
        .look([&] {
            field = b.sm.text(7, 7, 30);
            frame = b.sm.text(37, 7, 1);
        })
        .then(act::key(KEY_ENTER));
    // The path is 27 + 8 = 35 characters, five more than the field shows, so the field drops
    // "ABCDE" and starts at "FGH". The returned path is whole.
    EXPECT_EQ(file_select(5, 7, "", ".DAT", path.get()), 35);
    EXPECT_STREQ(path.get(), "ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\LONGNAME.DAT");
    EXPECT_EQ(field, "FGH\\ABCDEFGH\\ABCDEFGH\\LONGNAME");
    EXPECT_EQ(static_cast<uint8_t>(frame[0]), 0xBA) << "the window's edge is untouched";
    EXPECT_EQ(b.sm.screen(), b.before);

    Bench c;
    PathBuffer typed("");
    std::string shown;
    Script t(c.sm);
    t.type(std::string(31, 'q'));
    t.look([&] { shown = c.sm.text(7, 7, 31); });
    // If the 31st q had been stored unseen, Backspace would remove that one and z would not end up
    // as character 30.
    t.keys({KEY_BACKSPACE}).type("z").then(act::key(KEY_ESC));
    EXPECT_EQ(file_select(5, 7, "", ".DAT", typed.get()), 0);
    EXPECT_EQ(shown, std::string(30, 'q') + "\xBA");
    // Escape returns 0 but leaves the typed text in the caller's buffer, so callers must go by the
    // result and not by the buffer.
    EXPECT_EQ(std::string(typed.get(), 30), std::string(29, 'q') + "z");
}

TEST(FileSelect, ReturnsZeroWithoutDrawingLowOnRoomOrMemory) {
    struct Case {
        int y;
        int16_t budget;
    } cases[] = {{20, -1}, {24, -1}, {7, 0}, {7, 1}, {7, 2}};
    // No script is set up here: the dialog has to give up by itself. Rows 20 and 24 leave too
    // little room below for the list, and the small budgets make allocations fail at different
    // points.
    for (const Case& c : cases) {
        Bench b;
        PathBuffer path("");
        ui_alloc_budget = c.budget;
        EXPECT_EQ(file_select(5, static_cast<int16_t>(c.y), "Load: ", ".DAT", path.get()), 0);
        EXPECT_EQ(b.sm.screen(), b.before);
        EXPECT_EQ(win_depth, 0);
        // The budget is a global, so it goes back to -1, no limit, or later tests would run short
        // too.
        ui_alloc_budget = -1;
    }
}

TEST(FileSelect, BackspaceOverTheDirectoryThenDownRebuildsTheFieldFromThePath) {
    Bench b;
    make_files(b.sm);
    PathBuffer path("SUB\\");
    std::string after_backspace, after_down;
    Script(b.sm)
        .keys({KEY_BACKSPACE, KEY_BACKSPACE, KEY_BACKSPACE})
        .look([&] { after_backspace = b.sm.text(13, 7, 5); })
        .then(act::key(KEY_DOWN))
        .look([&] { after_down = b.sm.text(13, 7, 6); })
        .then(act::key(KEY_ENTER));
    EXPECT_EQ(file_select(5, 7, "Load: ", ".DAT", path.get()), 5);
    EXPECT_EQ(after_backspace, "S    ");
    // Backspacing to "S" does not reload the list, which is still SUB's. Down therefore writes the
    // list's own directory and the name, and not "S" followed by "X".
    EXPECT_EQ(after_down, "SUB\\X ");
    EXPECT_STREQ(path.get(), "SUB\\X.DAT");
}

TEST(FileSelect, AButtonHeldAtTheStartIsWaitedOutBeforeAnythingIsDrawn) {
    Bench b;
    make_files(b.sm);
    PathBuffer path("");
    // The button is pressed before the call, so the dialog finds it down at its first look at the
    // mouse.
    b.sm.now(act::buttons(host::MouseDriver::LEFT));
    // Both flags start false, so a look that never ran fails the test as well.
    bool untouched_while_held = false, drawn_after = false;
    Script(b.sm, 100, 100)
        .look([&] { untouched_while_held = b.sm.screen() == b.before; })
        .then(act::buttons(0))
        .look([&] { drawn_after = b.sm.text(6, 7, 5) == "Load:"; })
        .then(act::key(KEY_ESC));
    EXPECT_EQ(file_select(5, 7, "Load: ", ".DAT", path.get()), 0);
    EXPECT_TRUE(untouched_while_held);
    EXPECT_TRUE(drawn_after);
    EXPECT_EQ(b.sm.screen(), b.before);
}
