// The emulated PC's devices, as the modules see them through the platform
// boundary.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "platform/codes.h"
#include "platform/host/pc/machine.h"
#include "support/scripted_machine.h"
#include "platform/platform.h"

using host::ScriptedMachine;

TEST(GamePort, AxisBitsDropAfterTheirCountsAndButtonsReadLowWhileHeld) {
    ScriptedMachine sm;
    EXPECT_EQ(port_in(0x201), 0xFF) << "no stick: every read is 0xFF";
    sm.now(host::act::stick(3, 1, 2));
    port_out(0x201, 0);
    // bits 0/1 high for 3 and 1 reads; button 2 held clears bit 5.
    EXPECT_EQ(port_in(0x201), 0xCC | 0x10 | 0x03);
    EXPECT_EQ(port_in(0x201), 0xCC | 0x10 | 0x01);
    EXPECT_EQ(port_in(0x201), 0xCC | 0x10 | 0x01);
    EXPECT_EQ(port_in(0x201), 0xCC | 0x10);
    sm.now(host::act::unplug_stick());
    EXPECT_EQ(port_in(0x201), 0xFF);
}

TEST(GamePort, StickBAnswersOnBitsTwoAndThreeWithButtonsThreeAndFourOnSixAndSeven) {
    ScriptedMachine sm;
    sm.now(host::act::stick(1, 1, 0));
    EXPECT_EQ(port_in(0x201), 0xFC) << "stick A alone, idle: B's lines float high";
    sm.now(host::act::stick_b(2, 4, 1));
    EXPECT_EQ(port_in(0x201), 0xB0) << "idle with B plugged in: button 3 held clears bit 6";
    port_out(0x201, 0);
    EXPECT_EQ(port_in(0x201), 0xB0 | 0x0F);
    EXPECT_EQ(port_in(0x201), 0xB0 | 0x0C);
    EXPECT_EQ(port_in(0x201), 0xB0 | 0x08);
    EXPECT_EQ(port_in(0x201), 0xB0 | 0x08);
    EXPECT_EQ(port_in(0x201), 0xB0);
    sm.now(host::act::stick_b(0, 0, 2));
    EXPECT_EQ(port_in(0x201), 0x70) << "button 4 clears bit 7";
    // B alone: A's lines float high, B's answer.
    sm.now(host::act::unplug_stick());
    sm.now(host::act::stick_b(1, 0, 0));
    port_out(0x201, 0);
    EXPECT_EQ(port_in(0x201), 0xF7);
    EXPECT_EQ(port_in(0x201), 0xF3);
    sm.pc().port.detach_b();
    EXPECT_EQ(port_in(0x201), 0xFF) << "nothing plugged in";
}

// An access that does not fit in the text buffer changes nothing and is
// counted, however it misses: a fill of more cells than the buffer has (what
// scr_fill makes of a rectangle whose right edge is left of its left edge)
// as much as one that starts near the end.
TEST(Video, AccessesThatDoNotFitChangeNothingAndAreCounted) {
    ScriptedMachine sm;
    const unsigned end = VID_PAGES * VID_PAGE_BYTES;
    struct Case {
        const char* what;
        unsigned offset, cells;
        bool fits;
    } cases[] = {
        {"the last cell", end - 2, 1, true},
        {"one cell past the end", end - 2, 2, false},
        {"at the end", end, 1, false},
        {"more cells than the buffer holds", 0, end / 2 + 1, false},
        {"a rectangle of width -1 cell", 0, 0xFFFF, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> before(sm.pc().video.bytes(), sm.pc().video.bytes() + end);
        unsigned faults = sm.pc().video.faults();
        vid_fill(static_cast<uint16_t>(c.offset), 0x1E41, static_cast<uint16_t>(c.cells));
        EXPECT_EQ(sm.pc().video.faults(), faults + (c.fits ? 0 : 1)) << c.what;
        if (!c.fits) {
            EXPECT_EQ(0, memcmp(before.data(), sm.pc().video.bytes(), end)) << c.what;
        } else {
            EXPECT_EQ(sm.pc().video.bytes()[c.offset], 0x41) << c.what;
        }
    }
}

// Only a file is a program: a directory under a program's DOS name does not
// hide the executable NAME for NAME.EXE, and a name that leads to a folder
// (the root, the current directory, a subfolder) starts nothing.
TEST(ProgramLookup, ADirectoryIsNoProgram) {
    ScriptedMachine sm;
    std::filesystem::create_directories(sm.host_path("D.EXE"));
    std::filesystem::create_directories(sm.host_path("SUB"));
    sm.program("d", [](const std::vector<std::string>&) { return 7; });
    chmod(sm.host_path("d").c_str(), 0755);
    EXPECT_EQ(run_program(RUN_WAIT, "D.EXE", static_cast<const char*>(nullptr)), 7)
        << "the executable d, not the directory D.EXE: " << sm.pc().start_failure;
    for (const char* folder : {"\\", "", "SUB", "C:\\SUB"}) {
        std::string found;
        EXPECT_FALSE(host::find_program(sm.pc().files, "", folder, found)) << "\"" << folder << "\" found " << found;
        EXPECT_EQ(run_program(RUN_WAIT, folder, static_cast<const char*>(nullptr)), -1) << folder;
        EXPECT_NE(sm.pc().start_failure.find("there is no"), std::string::npos) << sm.pc().start_failure;
    }
}

// An entry beside the program under the name it starts that is there but
// cannot be run is no program, said as such, never passed over for the
// current directory's program of that name.
TEST(ProgramLookup, AnEntryBesideThatCannotRunIsNoProgramAndNotPassedOver) {
    struct Case {
        const char* what;
        void (*make)(const std::string& own);
        const char* entry;  // the entry named, "" for a program found
        const char* found;  // where the program found is, "" for none
    };
    const Case cases[] = {
        {"no execute bit", [](const std::string& own) { std::ofstream(own + "/joysetup") << "#!/bin/sh\n"; }, "joysetup", ""},
        {"a folder", [](const std::string& own) { std::filesystem::create_directory(own + "/joysetup"); }, "joysetup", ""},
        {"a dangling link", [](const std::string& own) { symlink("nowhere", (own + "/joysetup").c_str()); }, "joysetup", ""},
        {"a folder under the DOS name",
         [](const std::string& own) { std::filesystem::create_directory(own + "/JOYSETUP.EXE"); }, "JOYSETUP.EXE", ""},
        {"a program", [](const std::string& own) {
             std::ofstream(own + "/joysetup") << "#!/bin/sh\n";
             chmod((own + "/joysetup").c_str(), 0755);
         }, "", "own/joysetup"},
        {"nothing", [](const std::string&) {}, "", "joysetup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedMachine sm;
        std::string own = sm.host_path("own");
        std::filesystem::create_directory(own);
        // The current directory's program of the name.
        sm.program("joysetup", [](const std::vector<std::string>&) { return 7; });
        chmod(sm.host_path("joysetup").c_str(), 0755);
        c.make(own);
        std::string found, not_program;
        bool ok = host::find_program(sm.pc().files, own, "joysetup.exe", found, &not_program);
        if (*c.found) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(found, sm.host_path(c.found));
            EXPECT_EQ(not_program, "");
        } else {
            EXPECT_FALSE(ok) << "found " << found;
            EXPECT_EQ(not_program, own + "/" + c.entry);
            sm.pc().program_dir = own;
            EXPECT_EQ(run_program(RUN_WAIT, "joysetup.exe", static_cast<const char*>(nullptr)), -1);
            EXPECT_EQ(run_failure(nullptr), RUN_NOT_PROGRAM);
            EXPECT_NE(sm.pc().start_failure.find("is not a program"), std::string::npos) << sm.pc().start_failure;
        }
    }
}

// The program's own folder where /proc cannot say: from the path the start
// gave (AT_EXECFN), else argv[0], relative ones from the start directory and
// a plain argv[0] along PATH; "" when none leads to the program.
TEST(ProgramLookup, TheOwnFolderIsFoundWithoutProc) {
    namespace fs = std::filesystem;
    fs::path base = fs::temp_directory_path() / ("rf_own_" + std::to_string(getpid()));
    fs::remove_all(base);
    for (const char* dir : {"suite", "bin1", "bin2", "start", "links"}) fs::create_directories(base / dir);
    std::string suite = (base / "suite").string(), bin2 = (base / "bin2").string();
    auto program = [](const fs::path& p, bool executable) {
        std::ofstream(p) << "#!/bin/sh\n";
        chmod(p.c_str(), executable ? 0755 : 0644);
    };
    program(base / "suite/rf", true);
    program(base / "bin1/rf", false);  // on PATH first, but not a program
    program(base / "bin2/rf", true);
    fs::create_symlink(base / "suite/rf", base / "links/rf");
    std::string start = (base / "start").string(), path = (base / "bin1").string() + ":" + bin2;
    struct Case {
        const char* what;
        std::string exe, execfn, argv0, want;
    };
    const Case cases[] = {
        {"/proc's answer first", "/somewhere/else/rf", suite + "/rf", "rf", "/somewhere/else"},
        {"the path started by", "", suite + "/rf", "rf", suite},
        {"a relative path from the start directory", "", "../suite/rf", "x", suite},
        {"a link: the program's own folder", "", (base / "links/rf").string(), "rf", suite},
        {"the path gone: argv[0] along PATH", "", (base / "gone/rf").string(), "rf", bin2},
        {"argv[0] as a relative path", "", "", "../suite/rf", suite},
        {"nothing leads to it", "", (base / "gone/rf").string(), "nosuch", ""},
        {"nothing given", "", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::program_dir_from(c.exe, c.execfn, c.argv0, start, path), c.want) << c.what;
    }
    fs::remove_all(base);
}

TEST(MouseDriver, AnswersResetClampsToRangesAndSwapsReversedBounds) {
    ScriptedMachine sm;
    MouseRegs r{MOUSE_RESET, 0, 0, 0};
    mouse_call(&r);
    EXPECT_EQ(r.ax, MOUSE_INSTALLED);
    r = {MOUSE_Y_RANGE, 0, 50, 10};  // reversed: 10..50
    mouse_call(&r);
    r = {MOUSE_SET_POSITION, 0, 700, 5};
    mouse_call(&r);
    r = {MOUSE_STATUS, 0, 0, 0};
    mouse_call(&r);
    EXPECT_EQ(r.cx, 639);
    EXPECT_EQ(r.dx, 10);
    EXPECT_FALSE(sm.pc().mouse.cursor_shown());
    r = {MOUSE_SHOW, 0, 0, 0};
    mouse_call(&r);
    EXPECT_TRUE(sm.pc().mouse.cursor_shown());

    sm.pc().mouse.installed = false;
    r = {MOUSE_RESET, 0, 0, 0};
    mouse_call(&r);
    EXPECT_EQ(r.ax, 0) << "no driver: the reset answers 0";
}

TEST(FileServices, PathsMatchWithoutCaseAndStayInsideTheDrive) {
    ScriptedMachine sm;
    std::filesystem::create_directory(sm.host_path("Levels"));
    sm.write_file("Levels/One.dat", "1");
    sm.write_file("runeforg.opt", "x");
    std::string p;
    EXPECT_TRUE(sm.pc().files.resolve("LEVELS\\ONE.DAT", p, false));
    EXPECT_EQ(p, std::filesystem::canonical(sm.host_path("Levels/One.dat")).string());
    EXPECT_TRUE(sm.pc().files.resolve("c:\\levels\\one.dat", p, false));
    EXPECT_TRUE(sm.pc().files.resolve("C:levels\\..\\RUNEFORG.OPT", p, false));
    EXPECT_FALSE(sm.pc().files.resolve("D:\\levels\\one.dat", p, false)) << "only drive C: is there";
    EXPECT_FALSE(sm.pc().files.resolve("..\\x", p, true)) << "nothing above the root";
    EXPECT_FALSE(sm.pc().files.resolve("levels\\\\one.dat", p, false));
    EXPECT_FALSE(sm.pc().files.resolve("a/b", p, true));
    EXPECT_FALSE(sm.pc().files.resolve("toolongname.txt", p, true));
    EXPECT_FALSE(sm.pc().files.resolve("*.dat", p, true));
}

// Where names differ only in letter case the exact spelling is the one meant,
// otherwise the first in byte order; in a large folder every name is found
// as itself.
TEST(FileServices, NamesInOtherLettersPickTheExactSpellingOrTheFirstInByteOrder) {
    ScriptedMachine sm;
    for (const char* n : {"lATE.txt", "late.TXT", "Late.txt"}) sm.write_file(n, n);
    const struct {
        const char* dos;
        const char* host;
    } cases[] = {
        {"LATE.TXT", "Late.txt"}, {"LaTe.TxT", "Late.txt"}, {"lATE.txt", "lATE.txt"},
        {"late.TXT", "late.TXT"}, {"Late.txt", "Late.txt"},
    };
    std::string p;
    for (const auto& c : cases) {
        ASSERT_TRUE(sm.pc().files.resolve(c.dos, p, false)) << c.dos;
        EXPECT_EQ(std::filesystem::path(p).filename(), c.host) << c.dos;
    }
    std::filesystem::create_directory(sm.host_path("many"));
    for (int i = 0; i < 700; ++i) sm.write_file("many/f" + std::to_string(i) + ".dat", "");
    for (int i = 0; i < 700; i += 7) {
        std::string dos = "MANY\\F" + std::to_string(i) + ".DAT";
        ASSERT_TRUE(sm.pc().files.resolve(dos.c_str(), p, false)) << dos;
        EXPECT_EQ(std::filesystem::path(p).filename(), "f" + std::to_string(i) + ".dat");
    }
    EXPECT_FALSE(sm.pc().files.resolve("MANY\\F700.DAT", p, false));
}

// Folders are read once and looked up again while their times stay; what
// another program changes beside the services is seen at the next lookup.
// The pause passes a tick of the clock of a file system whose times are
// coarse, where a change in the same tick as the one before leaves them as
// they were.
TEST(FileServices, LookupsSeeWhatOtherProgramsChangeInTheFolder) {
    ScriptedMachine sm;
    auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(15)); };
    std::string p;
    EXPECT_FALSE(sm.pc().files.resolve("LATE.TXT", p, false));
    pause();
    sm.write_file("Late.txt", "1");
    ASSERT_TRUE(sm.pc().files.resolve("LATE.TXT", p, false));
    EXPECT_EQ(std::filesystem::path(p).filename(), "Late.txt");
    pause();
    sm.write_file("LATE.TXT", "2");
    ASSERT_TRUE(sm.pc().files.resolve("LATE.TXT", p, false));
    EXPECT_EQ(std::filesystem::path(p).filename(), "LATE.TXT") << "the exact spelling made since wins";
    pause();
    std::filesystem::remove(sm.host_path("LATE.TXT"));
    std::filesystem::rename(sm.host_path("Late.txt"), sm.host_path("gone.txt"));
    EXPECT_FALSE(sm.pc().files.resolve("LATE.TXT", p, false));
    EXPECT_TRUE(sm.pc().files.resolve("GONE.TXT", p, false));
}

// A search goes on over the names as they were when it began, while the
// folder is read again beneath it (a file written through the services, a
// lookup in between): every name that was there and still is comes, in
// order, and the search is not spoilt by the folder's names being replaced.
TEST(FileServices, ASearchOutlivesTheFolderBeingReadAgain) {
    ScriptedMachine sm;
    for (int i = 0; i < 300; ++i) {
        char n[16];
        std::snprintf(n, sizeof n, "f%03d.dat", i);
        sm.write_file(n, "");
    }
    FindRecord rec;
    std::vector<std::string> names;
    std::string p;
    for (int r = find_first("*.DAT", &rec, 0x0F); r == 0; r = find_next(&rec)) {
        names.push_back(rec.name);
        if (names.size() == 10) {
            int16_t h = dos_open("NEW.DAT", "wb");  // a write: the names are read again
            ASSERT_GE(h, 0);
            dos_close(h);
            ASSERT_TRUE(sm.pc().files.resolve("NEW.DAT", p, false));
            std::filesystem::remove(sm.host_path("f200.dat"));
        }
    }
    ASSERT_EQ(names.size(), 299u) << "f200.dat went; NEW.DAT came after the search began";
    for (std::size_t i = 1; i < names.size(); ++i) EXPECT_LT(names[i - 1], names[i]);
    EXPECT_EQ(std::count(names.begin(), names.end(), "F200.DAT"), 0);
}

TEST(FileServices, FindListsOnlyEightDotThreeNamesInUpperCaseAndDirectoriesOnlyWhenAsked) {
    ScriptedMachine sm;
    for (const char* n : {"b.dat", "a.DAT", "c.txt", "longer_name.dat", "noext"}) sm.write_file(n, "");
    std::filesystem::create_directory(sm.host_path("sub.dat"));
    FindRecord rec;
    std::vector<std::string> names;
    for (int r = find_first("*.dat", &rec, 0x0F); r == 0; r = find_next(&rec)) names.push_back(rec.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A.DAT", "B.DAT"}));

    names.clear();
    for (int r = find_first("*.*", &rec, 0xFF); r == 0; r = find_next(&rec)) names.push_back(rec.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A.DAT", "B.DAT", "C.TXT", "NOEXT", "SUB.DAT"}));

    names.clear();
    for (int r = find_first("*", &rec, 0x0F); r == 0; r = find_next(&rec)) names.push_back(rec.name);
    EXPECT_EQ(names, (std::vector<std::string>{"NOEXT"})) << "'*' alone matches names without extension";

    EXPECT_EQ(find_first("missing\\*.*", &rec, 0xFF), -1);
    EXPECT_EQ(find_first("?.dat", &rec, 0x0F), 0);
    EXPECT_STREQ(rec.name, "A.DAT");
}

// A subdirectory's search gives "." and ".." first, as DOS keeps them at a
// folder's head, with the directory attribute and so only for a mask that
// asks for directories; the root has neither.  The patterns' answers are
// DOSBox's for the same searches: "." matches as a name of blanks and ".."
// as a name of one dot.
TEST(FileServices, ASubdirectorySearchGivesDotAndDotDotFirstWhenDirectoriesAreAsked) {
    ScriptedMachine sm;
    sm.pc().files.root = "/";
    std::filesystem::create_directories(sm.host_path("sub/inner"));
    sm.write_file("sub/A.DAT", "");
    sm.write_file("sub/B", "");
    std::filesystem::create_directory(sm.host_path("empty"));
    struct timespec times[2] = {{0, UTIME_OMIT}, {1588748890, 0}};  // 2020-05-06 07:08:10 UTC
    ASSERT_EQ(utimensat(AT_FDCWD, sm.host_path("sub").c_str(), times, 0), 0);
    using V = std::vector<std::string>;
    auto names = [](const char* pattern, uint8_t mask) {
        V found;
        FindRecord rec;
        for (int r = find_first(pattern, &rec, mask); r == 0; r = find_next(&rec)) found.push_back(rec.name);
        return found;
    };
    struct Case {
        const char* pattern;
        uint8_t mask;
        V found;
    } cases[] = {
        {"sub\\*.*", 0x10, {".", "..", "A.DAT", "B", "INNER"}},
        {"sub\\*.*", 0xFF, {".", "..", "A.DAT", "B", "INNER"}},
        {"sub\\*.*", 0x16, {".", "..", "A.DAT", "B", "INNER"}},
        {"sub\\*.*", 0x00, {"A.DAT", "B"}},
        {"sub\\*.*", 0x0F, {"A.DAT", "B"}},
        {"sub\\*.*", 0x20, {"A.DAT", "B"}},
        {"sub\\*", 0x10, {".", "..", "B", "INNER"}},
        {"sub\\*.", 0x10, {".", "..", "B", "INNER"}},
        {"sub\\????????.???", 0x10, {".", "..", "A.DAT", "B", "INNER"}},
        {"sub\\?.*", 0x10, {".", "..", "A.DAT", "B"}},
        {"sub\\.*", 0x10, {"."}},
        {"sub\\*.DAT", 0xFF, {"A.DAT"}},
        {"empty\\*.*", 0xFF, {".", ".."}},
        {"empty\\*.*", 0x0F, {}},
        {"sub\\inner\\..\\..\\empty\\*.*", 0x10, {".", ".."}},
        {"*.*", 0xFF, {".", "..", "EMPTY", "SUB"}},  // the folder the program runs in is a subdirectory too
    };
    for (const Case& c : cases) EXPECT_EQ(names(c.pattern, c.mask), c.found) << c.pattern << " " << int(c.mask);

    FindRecord dot;
    ASSERT_EQ(find_first("sub\\*.*", &dot, 0x10), 0);
    EXPECT_EQ(dot.attrib, FA_DIRECTORY);
    struct stat st;
    ASSERT_EQ(stat(sm.host_path("sub").c_str(), &st), 0);
    struct tm t;
    time_t when = st.st_mtime;
    localtime_r(&when, &t);
    EXPECT_EQ(dot.date, (t.tm_year - 80) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday) << "the folder's own date";
    ASSERT_EQ(find_next(&dot), 0);
    EXPECT_STREQ(dot.name, "..");
    EXPECT_EQ(dot.attrib, FA_DIRECTORY);

    // At the root of the drive there are none.
    sm.pc().files.root = sm.dir();
    EXPECT_EQ(names("*.*", 0xFF), (V{"EMPTY", "SUB"}));
    EXPECT_EQ(names("\\*.*", 0xFF), (V{"EMPTY", "SUB"}));
    EXPECT_EQ(names("sub\\..\\*.*", 0xFF), (V{"EMPTY", "SUB"}));
    EXPECT_EQ(names("sub\\*.*", 0xFF), (V{".", "..", "A.DAT", "B", "INNER"}));
}

TEST(FileServices, FilesOpenReadWriteRenameAndDelete) {
    ScriptedMachine sm;
    int16_t h = dos_open("new.bin", "wb");
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos_write(h, "hello", 5), 5);
    EXPECT_EQ(dos_close(h), 0);
    h = dos_open("NEW.BIN", "rb");
    ASSERT_GE(h, 0);
    char buf[8] = {};
    EXPECT_EQ(dos_read(h, buf, sizeof buf), 5);
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_STREQ(buf, "hello");
    EXPECT_EQ(dos_open("absent.bin", "rb"), -1);
    EXPECT_EQ(dos_open(".", "rb"), -1) << "a directory is not a file";

    sm.pc().files.faults.write_budget = 2;
    h = dos_open("short.bin", "wb");
    EXPECT_EQ(dos_write(h, "hello", 5), 2);
    dos_close(h);

    EXPECT_EQ(dos_rename("new.bin", "short.bin"), 0);
    std::string bytes;
    ASSERT_TRUE(sm.read_file("short.bin", bytes));
    EXPECT_EQ(bytes, "hello");
    EXPECT_EQ(delete_file("SHORT.BIN"), 0);
    EXPECT_EQ(delete_file("short.bin"), -1);
}

TEST(ScriptedMachine, KeysArriveAtTheirPollOrTimeAndAWaitWithoutThemIsStuck) {
    ScriptedMachine sm;
    sm.at_poll(3, host::act::key(KEY_ENTER));
    EXPECT_EQ(kbd_ready(), 0);
    EXPECT_EQ(kbd_ready(), 0);
    EXPECT_EQ(kbd_ready(), KEY_ENTER);
    EXPECT_EQ(kbd_read(), KEY_ENTER);
    sm.at_ms(500, host::act::type("a"));
    EXPECT_EQ(kbd_read(), 0x1E61);
    EXPECT_GE(sm.now_us(), 500000u);
    EXPECT_THROW(kbd_read(), host::Stuck);
}
