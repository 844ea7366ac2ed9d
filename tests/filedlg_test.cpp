// Loading, saving and deleting a caller's block, and the current file name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ui/filedlg.h"
#include "ui/window.h"
#include "support/ui_script.h"

using uitest::Bench;
using uitest::Script;
namespace act = host::act;
namespace fs = std::filesystem;

// A missing file gives a marker instead of an empty string, so a comparison can tell a file that
// is gone from one with no bytes.
static std::string contents(const host::ScriptedMachine& sm, const char* name) {
    std::string bytes;
    return sm.read_file(name, bytes) ? bytes : "<missing>";
}

TEST(FileLoad, ReadsTheChosenFileAndRemembersItOnlyWhenAsked) {
    for (int remember : {0, 1}) {
        Bench b;
        strcpy(file_current_name, "OLD.DAT");
        b.sm.write_file("LEVEL.DAT", "abc");  // shorter than the block
        // Five x and a terminating zero. The load asks for 5 bytes and the file has 3, so a, b and
        // c replace the first three and the last two x must survive.
        char block[6] = "xxxxx";
        Script(b.sm).type("level").then(act::key(KEY_ENTER));
        EXPECT_EQ(file_load("Load: ", ".DAT", "", 5, block, static_cast<int16_t>(remember)), 1);
        EXPECT_STREQ(block, "abcxx") << "the rest of the block keeps its bytes";
        // The remembered name is the text as typed plus the extension as passed, not the spelling
        // on disk: "level" and ".DAT" give "level.DAT" although the file is LEVEL.DAT.
        EXPECT_STREQ(file_current_name, remember ? "level.DAT" : "OLD.DAT");
        EXPECT_EQ(b.sm.screen(), b.before);
    }
}

TEST(FileLoad, GivingUpLeavesBlockAndNameAndAPathTooLongIsNotRemembered) {
    {
        Bench b;
        strcpy(file_current_name, "OLD.DAT");
        b.sm.write_file("A.DAT", "abc");
        char block[4] = "xyz";
        // Esc leaves the dialog before a file is chosen. The remember argument is 1 here, so the
        // unchanged name shows that giving up, not the flag, kept it.
        Script(b.sm).then(act::key(KEY_ESC));
        EXPECT_EQ(file_load("Load: ", ".DAT", "", 3, block, 1), 0);
        EXPECT_STREQ(block, "xyz");
        EXPECT_STREQ(file_current_name, "OLD.DAT");
    }
    {
        Bench b;
        strcpy(file_current_name, "OLD.DAT");
        // Three folders of eight letters and a backslash each make 27 characters, and LONGNAME.DAT
        // adds 12, which gives the 39 named below.
        fs::create_directories(b.sm.host_path("ABCDEFGH/ABCDEFGH/ABCDEFGH"));
        b.sm.write_file("ABCDEFGH/ABCDEFGH/ABCDEFGH/LONGNAME.DAT", "q");
        char block[2] = "";
        Script(b.sm).keys({KEY_DOWN, KEY_ENTER});
        // The load itself still succeeds and returns 1; only the remembering fails, and it clears
        // OLD.DAT instead of leaving a name that belongs to another file.
        EXPECT_EQ(file_load("", ".DAT", "ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\", 1, block, 1), 1);
        EXPECT_STREQ(block, "q");
        EXPECT_STREQ(file_current_name, "") << "39 characters: forgotten, not cut into another path";
    }
}

TEST(FileSave, OffersTheCurrentOrDefaultNameWithoutItsExtension) {
    struct Case {
        const char* current;
        const char* default_name;
        const char* offered;
    } cases[] = {
        {"", "LEVEL.OLD", "LEVEL"},
        {"", "NODOT", "NODOT"},
        {"MAP.DAT", "LEVEL", "MAP"},
        {"V1.2\\MAP.DAT", "LEVEL", "V1"},  // cut at the first dot, wherever it is
    };
    // An empty current name brings up the default; otherwise the current name wins and the default
    // is ignored, as MAP shows against LEVEL.
    for (const Case& c : cases) {
        Bench b;
        strcpy(file_current_name, c.current);
        std::string offered;
        // The name field is read from row 7, column 15, while the dialog is still open; the Esc
        // after it cancels, so nothing is saved.
        Script(b.sm).look([&] { offered = b.sm.text(15, 7, 12); }).then(act::key(KEY_ESC));
        EXPECT_EQ(file_save("Save level: ", ".DAT", c.default_name, 1, "x"), 0);
        // The expected text is padded to the 12 cells read, for example MAP and nine spaces, so a
        // leftover extension in the field would fail the comparison.
        EXPECT_EQ(offered, std::string(c.offered) + std::string(12 - strlen(c.offered), ' ')) << c.default_name;
        EXPECT_STREQ(file_current_name, c.current);
        EXPECT_EQ(b.sm.screen(), b.before);
    }
}

TEST(FileSave, WritesTheBlockAndSavesBackToTheCurrentNameWithoutAsking) {
    Bench b;
    // With no current name the dialog offers the default, and a bare Enter accepts it.
    file_current_name[0] = '\0';
    Script(b.sm).then(act::key(KEY_ENTER));
    EXPECT_EQ(file_save("Save: ", ".DAT", "LEVEL", 4, "abcd"), 1);
    EXPECT_EQ(contents(b.sm, "LEVEL.DAT"), "abcd");
    EXPECT_STREQ(file_current_name, "LEVEL.DAT");
    EXPECT_FALSE(b.sm.exists(FILE_SAVE_TEMP));

    // The same name in other letters: saved over without a question.
    strcpy(file_current_name, "level.dat");
    bool asked = false;
    // The first save has already used up polls on this machine, so the second script is given a
    // count 50 beyond the present one.
    Script(b.sm, b.sm.polls() + 50)
        .then(act::key(KEY_ENTER))
        .look([&] { asked = b.sm.text(8, 8, 4) == "This"; })
        .then(act::key(KEY_ESC));
    EXPECT_EQ(file_save("Save: ", ".DAT", "OTHER", 2, "zz"), 1);
    EXPECT_FALSE(asked);
    // Two bytes replace four: the old "cd" must not remain behind the new "zz".
    EXPECT_EQ(contents(b.sm, "LEVEL.DAT"), "zz");
    EXPECT_EQ(b.sm.screen(), b.before);
}

TEST(FileSave, TheOverwriteQuestionSavesOnlyOnC) {
    struct Case {
        const char* name;
        std::function<void(Script&)> answer;
        bool saved;
    } cases[] = {
        {"c", [](Script& s) { s.type("c"); }, true},
        {"C", [](Script& s) { s.type("C"); }, true},
        {"click on the C", [](Script& s) { s.click(10, 9); }, true},
        {"D", [](Script& s) { s.type("D"); }, false},
        {"Enter", [](Script& s) { s.then(act::key(KEY_ENTER)); }, false},
        {"Esc", [](Script& s) { s.then(act::key(KEY_ESC)); }, false},
        {"click on the o of Continue", [](Script& s) { s.click(11, 9); }, false},
    };
    for (const Case& c : cases) {
        Bench b;
        file_current_name[0] = '\0';
        b.sm.write_file("LEVEL.DAT", "old");
        std::string question;
        Script s(b.sm);
        // Enter accepts LEVEL, which exists, so the question comes up and is read before the
        // answer is given. Row 9 is read from column 9, where the bracket stands, which puts the C
        // at column 10, the cell of the accepted click.
        s.then(act::key(KEY_ENTER)).look([&] { question = b.sm.text(9, 8, 63) + "|" + b.sm.text(9, 9, 32); });
        c.answer(s);
        EXPECT_EQ(file_save("Save: ", ".DAT", "LEVEL", 3, "new"), c.saved ? 1 : 0) << c.name;
        EXPECT_EQ(question, "This file already exists! Saving now will destroy the old file!|"
                            "(C)ontinue save    (D)o not save");
        EXPECT_EQ(contents(b.sm, "LEVEL.DAT"), c.saved ? "new" : "old") << c.name;
        // The name is taken over only by a save that happened; a refused one leaves it empty.
        EXPECT_STREQ(file_current_name, c.saved ? "LEVEL.DAT" : "") << c.name;
        EXPECT_EQ(b.sm.screen(), b.before);
    }
}

TEST(FileSave, AFailedSaveKeepsTheOldFileAndOffersExitOrRetry) {
    struct Case {
        const char* name;
        std::function<void(host::FileFaults&)> fault;
    } cases[] = {
        {"disk full", [](host::FileFaults& f) { f.write_budget = 2; }},
        {"cannot create", [](host::FileFaults& f) { f.fail_create = true; }},
        {"close fails", [](host::FileFaults& f) { f.fail_close = true; }},
        {"rename fails", [](host::FileFaults& f) { f.fail_rename = true; }},
        // Said written but not there as written: only reading back shows it.
        {"nothing landed", [](host::FileFaults& f) { f.lost_after = 0; }},
        {"the end lost", [](host::FileFaults& f) { f.lost_after = 3; }},
        {"bytes changed", [](host::FileFaults& f) { f.garbled = 0x01; }},
    };
    for (const Case& c : cases) {
        for (bool retry : {false, true}) {
            Bench b;
            // The current name is the file being saved, so Enter leads straight to the save with
            // no overwrite question in between.
            strcpy(file_current_name, "LEVEL.DAT");
            b.sm.write_file("LEVEL.DAT", "old");
            c.fault(b.sm.pc().files.faults);
            std::string message;
            Script s(b.sm);
            s.then(act::key(KEY_ENTER)).look([&] { message = b.sm.text(33, 8, 15) + "|" + b.sm.text(33, 9, 14); });
            if (retry) {
                // The disk comes back while the message is up; R tries again.
                s.then([](host::Machine& m) { m.files.faults = host::FileFaults(); }).type("r");
            } else {
                s.type("e");
            }
            // The block has five bytes, so a write budget of 2 and a loss after 3 both strike in
            // the middle of it.
            EXPECT_EQ(file_save("Save: ", ".DAT", "X", 5, "fresh"), retry ? 1 : 0) << c.name;
            EXPECT_EQ(message, "Unable to Save!|(E)xit (R)etry") << c.name;
            EXPECT_EQ(contents(b.sm, "LEVEL.DAT"), retry ? "fresh" : "old") << c.name;
            // Both ways out have to clean up: giving up after the failure as well as a retry that
            // works.
            EXPECT_FALSE(b.sm.exists(FILE_SAVE_TEMP)) << c.name;
            EXPECT_EQ(b.sm.pc().files.open_handles(), 0) << c.name;
            EXPECT_EQ(b.sm.screen(), b.before);
        }
    }
}

TEST(FileSave, ASavedPathTooLongForTheNameIsForgottenSoTheNextSaveAsks) {
    Bench b;
    fs::create_directories(b.sm.host_path("ABCDEFGH/ABCDEFGH/ABCDEFGH"));
    strcpy(file_current_name, "OLD.DAT");
    // The field offers OLD without its extension, so three backspaces empty it before the long
    // path is typed.
    Script(b.sm).keys({KEY_BACKSPACE, KEY_BACKSPACE, KEY_BACKSPACE})
        .type("ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\XY")
        .then(act::key(KEY_ENTER));
    EXPECT_EQ(file_save("Save: ", ".DAT", "", 2, "hi"), 1);
    EXPECT_EQ(contents(b.sm, "ABCDEFGH/ABCDEFGH/ABCDEFGH/XY.DAT"), "hi");
    // The path is 27 characters of folders, XY and .DAT, 33 in all. It is saved in full but does
    // not fit the name, which is emptied instead of still saying OLD.DAT.
    EXPECT_STREQ(file_current_name, "");
    // The temporary file is looked for in the target's folder, not in the current one.
    EXPECT_FALSE(b.sm.exists("ABCDEFGH/ABCDEFGH/ABCDEFGH/" FILE_SAVE_TEMP));
}

TEST(FileDelete, AsksWithThePathAndDeletesOnlyOnD) {
    struct Case {
        const char* answer;
        bool deleted;
    } cases[] = {{"d", true}, {"D", true}, {"e", false}, {"x", false}};
    for (const Case& c : cases) {
        Bench b;
        b.sm.write_file("A.DAT", "a");
        strcpy(file_current_name, "A.DAT");
        std::string question;
        Script(b.sm)
            .keys({KEY_DOWN, KEY_ENTER})
            .look([&] { question = b.sm.text(22, 8, 37) + "|" + b.sm.text(22, 9, 27); })
            .type(c.answer);
        EXPECT_EQ(file_delete("Delete: ", ".DAT", ""), c.deleted ? 1 : 0) << c.answer;
        // Both rows are read from column 22, hence the nine spaces before the choices.
        EXPECT_EQ(question, "Are you sure you want to delete A.DAT|         (D)elete    (E)xit");
        EXPECT_EQ(b.sm.exists("A.DAT"), !c.deleted) << c.answer;
        // Deleting the current file does not clear its name; the next save would still offer it.
        EXPECT_STREQ(file_current_name, "A.DAT");
        EXPECT_EQ(b.sm.screen(), b.before);
    }
}

TEST(PathDelete, JoinsDirectoryAndNameAndReportsWhatHappened) {
    Bench b;
    fs::create_directory(b.sm.host_path("SUB"));
    b.sm.write_file("SUB/A.DAT", "a");
    b.sm.write_file("B.DAT", "b");
    // The two parts are joined as they are, so the directory brings its own trailing backslash.
    EXPECT_EQ(path_delete("A.DAT", "SUB\\"), 1);
    EXPECT_FALSE(b.sm.exists("SUB/A.DAT"));
    EXPECT_EQ(path_delete("A.DAT", "SUB\\"), 0);
    EXPECT_EQ(path_delete("B.DAT", ""), 1);
    EXPECT_EQ(path_delete("SUB", ""), 0) << "a directory is no file";
    std::string dir;
    for (int k = 0; k < 9; ++k) dir += "SUB\\..\\";  // 63 characters
    b.sm.write_file("LONGER.DAT", "l");
    EXPECT_EQ(path_delete("LONGER.DAT", dir.c_str()), 1) << "73 characters fit";
    b.sm.write_file("LONGER.DAT", "l");
    EXPECT_EQ(path_delete("LONGER.DAT", (dir + "SUB\\..\\SUB\\..\\").c_str()), 0) << "87 characters do not";
    // Two more rounds add 14 characters. The path would still lead to the file, so only its length
    // can have stopped the delete.
    EXPECT_TRUE(b.sm.exists("LONGER.DAT"));
    EXPECT_EQ(b.sm.screen(), b.before);
}

TEST(FileSave, TheTemporaryFileNeverTakesTheNameOfAFileThatIsThere) {
    struct Case {
        const char* target;  // typed, without the extension
        bool fail;
    } cases[] = {{"LEVEL", false}, {"LEVEL", true}, {"RFSAVE$$", true}, {"RFSAVE$$", false}};
    for (const Case& c : cases) {
        Bench b;
        file_current_name[0] = '\0';
        // Two temporary names are taken by files with known bytes, so a save that used either
        // would show in its contents.
        b.sm.write_file("RFSAVE$$.TMP", "mine");
        b.sm.write_file("RFSAVE$0.TMP", "mine too");
        // A failing rename comes after the temporary file has been written, so it also tests the
        // clean-up.
        b.sm.pc().files.faults.fail_rename = c.fail;
        Script s(b.sm);
        s.then(act::key(KEY_ENTER));
        if (strcmp(c.target, "RFSAVE$$") == 0) s.type("c");  // it exists: overwrite it
        // The E answers "Unable to Save!" and matters only in the cases where the rename fails.
        s.type("e");
        // The extension is .TMP so that a typed RFSAVE$$ is itself the usual temporary name.
        EXPECT_EQ(file_save("Save: ", ".TMP", c.target, 3, "new"), c.fail ? 0 : 1) << c.target;
        // Of the four cases only the last may change RFSAVE$$.TMP: it is the target there and the
        // rename works.
        bool saved_over_it = !c.fail && strcmp(c.target, "RFSAVE$$") == 0;
        EXPECT_EQ(contents(b.sm, "RFSAVE$$.TMP"), saved_over_it ? "new" : "mine") << c.target;
        EXPECT_EQ(contents(b.sm, "RFSAVE$0.TMP"), "mine too") << c.target;
        // With $$ and $0 taken, $1 is the next name for a save to use, and it must be gone
        // afterwards whether the save worked or not.
        EXPECT_FALSE(b.sm.exists("RFSAVE$1.TMP")) << c.target;
    }
}
