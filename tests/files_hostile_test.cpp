// The file services against what a Linux folder can hold besides plain
// files: FIFOs, devices, links, names in two letter cases, files of other
// permissions.  Nothing may hang, and no save may write where it was not
// asked to.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

#include "joystick/joystick.h"
#include "platform/host/pc/machine.h"
#include "platform/host/terminal/terminal.h"
#include "platform/platform.h"
#include "support/ui_script.h"
#include "ui/filedlg.h"

using uitest::Bench;
using uitest::Script;
namespace act = host::act;
namespace fs = std::filesystem;

namespace {

std::string contents(const host::ScriptedMachine& sm, const char* name) {
    std::string bytes;
    return sm.read_file(name, bytes) ? bytes : "<missing>";
}

bool is_fifo(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Runs `work` and tells whether it came back within a second.  When it did
// not (an open waiting on a FIFO for the other end), the FIFO is opened from
// the other side so that the test can go on and fail instead of hanging.
bool returns_promptly(const std::string& fifo, const std::function<void()>& work) {
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(1)) == std::future_status::ready) return true;
    for (int k = 0; k < 50 && done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready; ++k) {
        int fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        if (fd >= 0) {
            char junk[64] = {};
            (void)!write(fd, junk, sizeof junk);
            usleep(20000);
            close(fd);
        }
    }
    done.wait();
    return false;
}

}  // namespace

TEST(HostileFiles, AFifoUnderADosNameCannotBeOpenedAndNothingWaitsForIt) {
    Bench b;
    std::string fifo = b.sm.host_path("PIPE.DAT");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::function<bool()> refused;
    } cases[] = {
        {"open for reading", [] { return dos_open("pipe.dat", "rb") < 0; }},
        {"open for writing", [] { return dos_open("PIPE.DAT", "wb") < 0; }},
        {"delete", [] { return delete_file("PIPE.DAT") != 0; }},
        {"rename onto it", [&b] {
             b.sm.write_file("NEW.DAT", "n");
             return dos_rename("NEW.DAT", "PIPE.DAT") != 0;
         }},
    };
    for (const Case& c : cases) {
        bool refused = false;
        EXPECT_TRUE(returns_promptly(fifo, [&] { refused = c.refused(); })) << c.what << " waited on the FIFO";
        EXPECT_TRUE(refused) << c.what;
        EXPECT_TRUE(is_fifo(fifo)) << c.what << ": the FIFO is still there";
        EXPECT_EQ(b.sm.pc().files.open_handles(), 0) << c.what;
    }
}

TEST(HostileFiles, AFifoAsTheOptionsFileReadsAsNoFile) {
    Bench b;
    std::string fifo = b.sm.host_path("runeforg.opt");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    OptionsRecord rec;
    memset(&rec, 0x5A, sizeof rec);
    int16_t r = 1;
    EXPECT_TRUE(returns_promptly(fifo, [&] { r = opt_load(&rec); }));
    EXPECT_EQ(r, 0);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&rec)[0], 0x5A);
}

TEST(HostileFiles, DialogsTreatAFifoAsAFileThatCannotBeOpened) {
    // Typed as the file to load or to delete: "does not exist", and E gives up.
    for (bool load : {true, false}) {
        Bench b;
        std::string fifo = b.sm.host_path("PIPE.DAT");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::string message;
        Script(b.sm).type("pipe").then(act::key(KEY_ENTER))
            .look([&] { message = b.sm.text(25, 8, 31); })
            .type("e");
        int16_t r = 1;
        char block[4] = "abc";
        EXPECT_TRUE(returns_promptly(fifo, [&] {
            r = load ? file_load("Load: ", ".DAT", "", 3, block, 0) : file_delete("Delete: ", ".DAT", "");
        })) << (load ? "load" : "delete");
        EXPECT_EQ(r, 0);
        EXPECT_EQ(message, "Sorry, the file does not exist!");
        EXPECT_TRUE(is_fifo(fifo));
        EXPECT_STREQ(block, "abc");
    }
    // The target of a save: it cannot be replaced, so "Unable to Save!".
    {
        Bench b;
        file_current_name[0] = '\0';
        std::string fifo = b.sm.host_path("PIPE.DAT");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::string message;
        Script(b.sm).then(act::key(KEY_ENTER)).look([&] { message = b.sm.text(33, 8, 15); }).type("e");
        int16_t r = 1;
        EXPECT_TRUE(returns_promptly(fifo, [&] { r = file_save("Save: ", ".DAT", "PIPE", 3, "new"); }));
        EXPECT_EQ(r, 0);
        EXPECT_EQ(message, "Unable to Save!");
        EXPECT_TRUE(is_fifo(fifo));
        EXPECT_FALSE(b.sm.exists(FILE_SAVE_TEMP));
    }
    // Left where the temporary file goes: the save takes the next name.
    {
        Bench b;
        file_current_name[0] = '\0';
        std::string fifo = b.sm.host_path(FILE_SAVE_TEMP);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        Script(b.sm).then(act::key(KEY_ENTER)).type("e");
        int16_t r = 0;
        EXPECT_TRUE(returns_promptly(fifo, [&] { r = file_save("Save: ", ".DAT", "LEVEL", 3, "new"); }));
        EXPECT_EQ(r, 1);
        EXPECT_EQ(contents(b.sm, "LEVEL.DAT"), "new");
        EXPECT_TRUE(is_fifo(fifo));
        EXPECT_FALSE(b.sm.exists("RFSAVE$0.TMP"));
    }
}

namespace {

mode_t mode_of(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// Saves `block` under the typed name, answering C if the overwrite question
// comes and E if "Unable to Save!" does.
int16_t save_as(Bench& b, const char* ext, const char* name, const char* block) {
    file_current_name[0] = '\0';
    Script(b.sm).then(act::key(KEY_ENTER)).type("c").type("e");
    return file_save("Save: ", ext, name, static_cast<uint16_t>(strlen(block)), block);
}

bool no_temporary_files(const std::string& dir) {
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (n.rfind("RFSAVE", 0) == 0 && !fs::is_symlink(e.path()) && !fs::is_fifo(e.path())) return false;
    }
    return true;
}

}  // namespace

TEST(HostileSaves, ALinkOnTheTemporaryNameIsNeverFollowed) {
    for (bool dangling : {true, false}) {
        Bench b;
        fs::create_directory(b.sm.host_path("elsewhere"));
        std::string victim = b.sm.host_path("elsewhere/victim");
        if (!dangling) b.sm.write_file("elsewhere/victim", "precious");
        fs::create_symlink(victim, b.sm.host_path(FILE_SAVE_TEMP));
        EXPECT_EQ(save_as(b, ".DAT", "LEVEL", "new"), 1) << dangling;
        EXPECT_EQ(contents(b.sm, "elsewhere/victim"), dangling ? "<missing>" : "precious");
        EXPECT_TRUE(fs::is_symlink(b.sm.host_path(FILE_SAVE_TEMP))) << "the link is left alone";
        EXPECT_TRUE(S_ISREG(mode_of(b.sm.host_path("LEVEL.DAT")))) << "the saved file is no link";
        EXPECT_EQ(contents(b.sm, "LEVEL.DAT"), "new");
        EXPECT_TRUE(no_temporary_files(b.sm.dir()));
    }
}

namespace {

ino_t inode_of(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

// A hard link under a temporary name is another name of a file elsewhere:
// the save removes the name and makes its own file, so the file elsewhere
// keeps its bytes and the saved file is not it.
TEST(HostileSaves, AHardLinkOnATemporaryNameIsRemovedAsANameNeverWrittenThrough) {
    struct Case {
        const char* what;
        const char* link;    // the temporary name taken by the link
        const char* target;  // what the save makes
        std::function<int16_t(Bench&)> save;
    } cases[] = {
        {"opt_save", "runeforg.$$$", "runeforg.opt",
         [](Bench&) {
             OptionsRecord rec;
             memset(&rec, 0x33, sizeof rec);
             return opt_save(&rec);
         }},
        {"file_save, every temporary name taken", "RFSAVE$9.TMP", "LEVEL.DAT",
         [](Bench& b) {
             b.sm.write_file(FILE_SAVE_TEMP, "stale");
             for (char d = '0'; d <= '8'; ++d) b.sm.write_file(std::string("RFSAVE$") + d + ".TMP", "stale");
             return save_as(b, ".DAT", "LEVEL", "new");
         }},
        {"dos_open wb", "PLAIN.DAT", "PLAIN.DAT",
         [](Bench&) {
             int16_t h = dos_open("PLAIN.DAT", "wb");
             if (h < 0) return int16_t{0};
             dos_write(h, "new", 3);
             return static_cast<int16_t>(dos_close(h) == 0);
         }},
    };
    for (const Case& c : cases) {
        Bench b;
        fs::create_directory(b.sm.host_path("elsewhere"));
        b.sm.write_file("elsewhere/victim", "data\n");
        std::string victim = b.sm.host_path("elsewhere/victim");
        ASSERT_EQ(link(victim.c_str(), b.sm.host_path(c.link).c_str()), 0);
        EXPECT_EQ(c.save(b), 1) << c.what;
        EXPECT_EQ(contents(b.sm, "elsewhere/victim"), "data\n") << c.what;
        EXPECT_NE(inode_of(b.sm.host_path(c.target)), inode_of(victim)) << c.what;
        EXPECT_EQ(fs::hard_link_count(victim), 1u) << c.what << ": the taken name is gone";
        EXPECT_TRUE(b.sm.exists(c.target)) << c.what;
    }
}

TEST(HostileSaves, StaleTemporaryFilesNeverMakeSavingImpossible) {
    Bench b;
    b.sm.write_file(FILE_SAVE_TEMP, "stale");
    for (char d = '0'; d <= '9'; ++d) b.sm.write_file(std::string("RFSAVE$") + d + ".TMP", "stale");
    EXPECT_EQ(save_as(b, ".DAT", "LEVEL", "new"), 1);
    EXPECT_EQ(contents(b.sm, "LEVEL.DAT"), "new");
    EXPECT_EQ(contents(b.sm, FILE_SAVE_TEMP), "stale");
}

TEST(HostileSaves, AReplacedFileKeepsItsPermissionBits) {
    for (mode_t m : {0600, 0640, 0604, 0755}) {
        Bench b;
        b.sm.write_file("LEVEL.DAT", "old");
        chmod(b.sm.host_path("LEVEL.DAT").c_str(), m);
        EXPECT_EQ(save_as(b, ".DAT", "LEVEL", "new"), 1);
        EXPECT_EQ(contents(b.sm, "LEVEL.DAT"), "new");
        EXPECT_EQ(mode_of(b.sm.host_path("LEVEL.DAT")) & 07777, m) << std::oct << m;
    }
    // A new file gets what the umask allows, as any file the program makes.
    Bench b;
    mode_t mask = umask(022);
    EXPECT_EQ(save_as(b, ".DAT", "FRESH", "new"), 1);
    umask(mask);
    EXPECT_EQ(mode_of(b.sm.host_path("FRESH.DAT")) & 07777, 0644u);
}

TEST(HostileSaves, SavingOverALinkReplacesTheFileItPointsToAndKeepsTheLink) {
    struct Case {
        const char* what;
        std::string target_dir;  // "" a folder of the save's own
    };
    std::vector<Case> cases = {{"same file system", ""}};
    // Another file system, where the bytes have to be copied over.
    struct stat here, shm;
    char t[] = "/tmp/rf_hostile_XXXXXX";
    std::string tmp = mkdtemp(t);
    if (stat(tmp.c_str(), &here) == 0 && stat("/dev/shm", &shm) == 0 && here.st_dev != shm.st_dev) {
        char s[] = "/dev/shm/rf_hostile_XXXXXX";
        if (mkdtemp(s)) cases.push_back({"other file system", s});
    }
    for (const Case& c : cases) {
        Bench b;
        std::string dir = c.target_dir.empty() ? b.sm.host_path("data") : c.target_dir;
        fs::create_directories(dir);
        {
            FILE* f = fopen((dir + "/other.bin").c_str(), "wb");
            fputs("old", f);
            fclose(f);
        }
        chmod((dir + "/other.bin").c_str(), 0600);
        fs::create_symlink(c.target_dir.empty() ? "data/other.bin" : dir + "/other.bin", b.sm.host_path("OLD.DAT"));
        EXPECT_EQ(save_as(b, ".DAT", "OLD", "new"), 1) << c.what;
        EXPECT_TRUE(fs::is_symlink(b.sm.host_path("OLD.DAT"))) << c.what;
        std::string bytes;
        {
            FILE* f = fopen((dir + "/other.bin").c_str(), "rb");
            char buf[16] = {};
            if (f) bytes.assign(buf, fread(buf, 1, sizeof buf, f)), fclose(f);
        }
        EXPECT_EQ(bytes, "new") << c.what;
        EXPECT_EQ(mode_of(dir + "/other.bin") & 07777, 0600u) << c.what;
        EXPECT_TRUE(no_temporary_files(b.sm.dir())) << c.what;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << c.what << ": nothing left beside it";
        if (!c.target_dir.empty()) fs::remove_all(c.target_dir);
    }
    fs::remove_all(tmp);
}

TEST(HostileSaves, OfTwoNamesDifferingInCaseTheExactOneIsReplacedWhateverTheFolderOrder) {
    struct Case {
        const char* typed;
        const char* ext;
        const char* replaced;  // the other keeps "old"
    } cases[] = {{"old", ".dat", "old.dat"}, {"OLD", ".DAT", "OLD.DAT"}, {"Old", ".DAT", "OLD.DAT"}};
    for (const Case& c : cases) {
        for (bool lower_first : {true, false}) {
            Bench b;
            b.sm.write_file(lower_first ? "old.dat" : "OLD.DAT", "old");
            b.sm.write_file(lower_first ? "OLD.DAT" : "old.dat", "old");
            // Many more names, so that the folder's own order is well mixed.
            for (int k = 0; k < 40; ++k) b.sm.write_file("F" + std::to_string(k) + ".DAT", "");
            EXPECT_EQ(save_as(b, c.ext, c.typed, "new"), 1);
            const char* other = strcmp(c.replaced, "old.dat") == 0 ? "OLD.DAT" : "old.dat";
            EXPECT_EQ(contents(b.sm, c.replaced), "new") << c.typed << c.ext << " " << lower_first;
            EXPECT_EQ(contents(b.sm, other), "old") << c.typed << c.ext << " " << lower_first;
        }
    }
}

TEST(HostileSaves, AnEndingSignalDuringASaveLeavesNoTemporaryFileAndTheOldFileWhole) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        for (const char* at : {"create", "write", "close", "rename"}) {
            for (int run = 0; run < 3; ++run) {
                // The options file, with and without a leftover temporary
                // file of an earlier run (which the save takes over), and a
                // file_save.
                bool options = run > 0, leftover = run == 2;
                char t[] = "/tmp/rf_signal_XXXXXX";
                std::string dir = mkdtemp(t);
                const char* target = options ? "runeforg.opt" : "LEVEL.DAT";
                for (const char* name : {target, leftover ? "runeforg.$$$" : nullptr}) {
                    if (name == nullptr) continue;
                    FILE* f = fopen((dir + "/" + name).c_str(), "wb");
                    fputs("old", f);
                    fclose(f);
                }
                pid_t child = fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    host::ScriptedMachine sm;
                    rmdir(sm.dir().c_str());
                    sm.pc().files.root = sm.pc().files.cwd = dir;
                    host::Terminal::install_signal_handlers();
                    sm.pc().files.faults.at_step = [&](const char* step, const std::string&) {
                        if (strcmp(step, at) == 0) raise(sig);
                    };
                    file_current_name[0] = '\0';
                    Script(sm).then(act::key(KEY_ENTER)).type("c").type("e");
                    OptionsRecord rec = {};
                    if (options) opt_save(&rec);
                    else file_save("Save: ", ".DAT", "LEVEL", 3, "new");
                    _exit(0);  // the signal did not end the save
                }
                int status = 0;
                ASSERT_EQ(waitpid(child, &status, 0), child);
                std::string what = std::string(strsignal(sig)) + " at " + at + (options ? " of opt_save" : "") +
                                   (leftover ? " over a leftover" : "");
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << what;
                std::vector<std::string> left;
                for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
                EXPECT_EQ(left, std::vector<std::string>{target}) << what;
                FILE* f = fopen((dir + "/" + target).c_str(), "rb");
                char buf[8] = {};
                if (f) fread(buf, 1, sizeof buf, f), fclose(f);
                EXPECT_STREQ(buf, "old") << what;
                fs::remove_all(dir);
            }
        }
    }
}

TEST(HostileFiles, TheDirectorySearchGivesOnlyFilesInOrderAndSeesWhatChanged) {
    Bench b;
    b.sm.write_file("e.dat", "");
    b.sm.write_file("A.DAT", "");
    fs::create_symlink("nowhere", b.sm.host_path("B.DAT"));
    ASSERT_EQ(mkfifo(b.sm.host_path("C.DAT").c_str(), 0600), 0);
    fs::create_directory(b.sm.host_path("D.DAT"));
    fs::create_symlink("A.DAT", b.sm.host_path("LINK.DAT"));
    auto names = [](const char* pattern, uint8_t mask) {
        std::vector<std::string> found;
        FindRecord rec;
        for (int r = find_first(pattern, &rec, mask); r == 0; r = find_next(&rec)) found.push_back(rec.name);
        return found;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names("*.*", 0xFF), (V{"A.DAT", "D.DAT", "E.DAT", "LINK.DAT"}));
    EXPECT_EQ(names("*.DAT", 0x0F), (V{"A.DAT", "E.DAT", "LINK.DAT"}));
    // Searched twice in a row, as the selector does; then changed, by the
    // program and from outside: the next searches see it.
    int16_t h = dos_open("F.DAT", "wb");
    ASSERT_GE(h, 0);
    dos_close(h);
    EXPECT_EQ(names("*.DAT", 0x0F), (V{"A.DAT", "E.DAT", "F.DAT", "LINK.DAT"}));
    b.sm.write_file("G.DAT", "");
    EXPECT_EQ(names("*.DAT", 0x0F), (V{"A.DAT", "E.DAT", "F.DAT", "G.DAT", "LINK.DAT"}));
    EXPECT_EQ(delete_file("A.DAT"), 0);
    EXPECT_EQ(names("*.DAT", 0x0F), (V{"E.DAT", "F.DAT", "G.DAT"}));
}

namespace {

// The process's current directory moved for the life of the object.
class InFolder {
public:
    explicit InFolder(const std::string& dir) : back_(fs::current_path()) { fs::current_path(dir); }
    ~InFolder() { fs::current_path(back_); }

private:
    fs::path back_;
};

}  // namespace

// The suite's folder renamed while a program runs, and its old path made
// again by someone else: the program's names still lead into the folder it
// runs in, for the programs it starts and for what it saves.
TEST(HostileFolders, ARenamedCurrentFolderIsStillWhereRelativeNamesLead) {
    Bench b;
    std::string suite = b.sm.host_path("suite"), moved = b.sm.host_path("other/moved");
    fs::create_directories(suite);
    fs::create_directories(b.sm.host_path("other"));
    b.sm.write_file("suite/runeforg.opt", "old");
    b.sm.write_file("suite/joysetup", "#!/bin/sh\n");
    chmod((suite + "/joysetup").c_str(), 0755);
    InFolder in(suite);
    host::FileServices& files = b.sm.pc().files;
    files.root = "/";
    files.cwd = ".";
    OptionsRecord rec;
    ASSERT_EQ(opt_load(&rec), 1);
    std::string found;
    ASSERT_TRUE(host::find_program(files, "", "joysetup.exe", found));

    ASSERT_EQ(rename(suite.c_str(), moved.c_str()), 0);
    fs::create_directory(suite);
    b.sm.write_file("suite/runeforg.opt", "another's");
    b.sm.write_file("suite/joysetup", "#!/bin/sh\n");
    chmod((suite + "/joysetup").c_str(), 0755);

    ASSERT_TRUE(host::find_program(files, "", "joysetup.exe", found));
    EXPECT_EQ(inode_of(found), inode_of(moved + "/joysetup")) << found;
    memset(&rec, 0x44, sizeof rec);
    EXPECT_EQ(opt_save(&rec), 1);
    EXPECT_EQ(contents(b.sm, "other/moved/runeforg.opt"), std::string(sizeof rec, '\x44'));
    EXPECT_EQ(contents(b.sm, "suite/runeforg.opt"), "another's");
    // Climbing out of it goes from where it is now too.
    b.sm.write_file("other/NEXT.DAT", "beside it now");
    b.sm.write_file("NEXT.DAT", "beside where it was");
    int16_t h = dos_open("..\\next.dat", "rb");
    char buf[32] = {};
    if (h >= 0) dos_read(h, buf, sizeof buf - 1), dos_close(h);
    EXPECT_STREQ(buf, "beside it now");
    // A start that fails names the file where it is now, in full.
    b.sm.write_file("other/moved/NOTAPROG.EXE", "text");
    EXPECT_EQ(run_program(RUN_WAIT, "NOTAPROG.EXE", static_cast<const char*>(nullptr)), -1);
    EXPECT_EQ(b.sm.pc().start_failure, "could not start " + fs::canonical(moved).string() + "/NOTAPROG.EXE");
}

// A file whose owner may not write it is read-only, as DOS's attribute is:
// by its mode bits, whoever runs the program (the tests run as root, whom
// access() lets write anything).
TEST(HostileSaves, AFileWithoutItsOwnerWriteBitIsNeitherReplacedNorDeleted) {
    {
        Bench b;
        for (auto [name, mode] : {std::pair{"RO.DAT", 0444}, {"GROUP.DAT", 0464}, {"RW.DAT", 0644}, {"WO.DAT", 0200}}) {
            b.sm.write_file(name, "x");
            chmod(b.sm.host_path(name).c_str(), mode);
        }
        std::vector<std::string> read_only;
        FindRecord rec;
        for (int r = find_first("*.DAT", &rec, 0x0F); r == 0; r = find_next(&rec)) {
            if (rec.attrib & FA_READONLY) read_only.push_back(rec.name);
        }
        EXPECT_EQ(read_only, (std::vector<std::string>{"GROUP.DAT", "RO.DAT"}));
    }
    // Each attempt puts what row 8 shows at the message it expects into `shown`.
    struct Case {
        const char* what;
        const char* file;  // made 0444 with "old" in it
        std::function<int16_t(Bench&, std::string&)> attempt;
        const char* message;  // what a dialog says, or nullptr
    } cases[] = {
        {"dos_open wb", "RO.DAT", [](Bench&, std::string&) { return dos_open("RO.DAT", "wb"); }, nullptr},
        {"dos_rename onto it", "RO.DAT",
         [](Bench& b, std::string&) {
             b.sm.write_file("NEW.DAT", "new");
             return dos_rename("NEW.DAT", "RO.DAT");
         },
         nullptr},
        {"delete_file", "RO.DAT", [](Bench&, std::string&) { return delete_file("ro.dat"); }, nullptr},
        {"opt_save", "runeforg.opt",
         [](Bench&, std::string&) {
             OptionsRecord rec = {};
             return static_cast<int16_t>(opt_save(&rec) == 1 ? 0 : -1);
         },
         nullptr},
        {"file_save", "RO.DAT",
         [](Bench& b, std::string& shown) {
             file_current_name[0] = '\0';
             Script(b.sm).then(act::key(KEY_ENTER)).type("c").look([&] { shown = b.sm.text(0, 8, 80); }).type("e");
             return static_cast<int16_t>(file_save("Save: ", ".DAT", "RO", 3, "new") == 1 ? 0 : -1);
         },
         "Unable to Save!"},
        {"file_save through a link", "RO.DAT",
         [](Bench& b, std::string& shown) {
             fs::create_symlink("RO.DAT", b.sm.host_path("LINK.DAT"));
             file_current_name[0] = '\0';
             Script(b.sm).then(act::key(KEY_ENTER)).type("c").look([&] { shown = b.sm.text(0, 8, 80); }).type("e");
             return static_cast<int16_t>(file_save("Save: ", ".DAT", "LINK", 3, "new") == 1 ? 0 : -1);
         },
         "Unable to Save!"},
        {"file_delete", "RO.DAT",
         [](Bench& b, std::string& shown) {
             Script(b.sm).keys({KEY_DOWN, KEY_ENTER}).type("d").look([&] { shown = b.sm.text(0, 8, 80); }).type("c");
             return static_cast<int16_t>(file_delete("Delete: ", ".DAT", "") == 1 ? 0 : -1);
         },
         "Unable to Delete!"},
    };
    for (const Case& c : cases) {
        Bench b;
        b.sm.write_file(c.file, "old");
        std::string path = b.sm.host_path(c.file);
        chmod(path.c_str(), 0444);
        std::string shown;
        EXPECT_EQ(c.attempt(b, shown), -1) << c.what;
        if (c.message != nullptr) EXPECT_NE(shown.find(c.message), std::string::npos) << c.what << ": " << shown;
        EXPECT_EQ(contents(b.sm, c.file), "old") << c.what;
        EXPECT_EQ(mode_of(path) & 07777, 0444u) << c.what;
        EXPECT_TRUE(no_temporary_files(b.sm.dir())) << c.what;
        EXPECT_FALSE(b.sm.exists("runeforg.$$$")) << c.what;
        EXPECT_EQ(b.sm.pc().files.open_handles(), 0) << c.what;
        EXPECT_EQ(b.sm.screen(), b.before) << c.what;
    }
}

// A rename that has to copy the bytes onto another file system (through a
// link there) leaves the renamed file's other names as they were, permission
// bits included: only the bytes went, and the name it had is gone.
TEST(HostileSaves, ARenameOntoAnotherFileSystemLeavesTheFilesOtherNamesAsTheyWere) {
    struct stat here, shm;
    if (stat("/dev/shm", &shm) != 0) GTEST_SKIP() << "no /dev/shm";
    Bench b;
    if (stat(b.sm.dir().c_str(), &here) != 0 || here.st_dev == shm.st_dev) GTEST_SKIP() << "one file system";
    char s[] = "/dev/shm/rf_hostile_XXXXXX";
    ASSERT_NE(mkdtemp(s), nullptr);
    std::string far = std::string(s) + "/target.bin";
    b.sm.write_file("KEEP.BIN", "kept");
    chmod(b.sm.host_path("KEEP.BIN").c_str(), 0644);
    ASSERT_EQ(link(b.sm.host_path("KEEP.BIN").c_str(), b.sm.host_path("SRC.DAT").c_str()), 0);
    {
        FILE* f = fopen(far.c_str(), "wb");
        fputs("old", f);
        fclose(f);
    }
    chmod(far.c_str(), 0600);
    fs::create_symlink(far, b.sm.host_path("DST.DAT"));

    EXPECT_EQ(dos_rename("SRC.DAT", "DST.DAT"), 0);
    EXPECT_FALSE(b.sm.exists("SRC.DAT"));
    EXPECT_EQ(contents(b.sm, "KEEP.BIN"), "kept");
    EXPECT_EQ(mode_of(b.sm.host_path("KEEP.BIN")) & 07777, 0644u) << "the file's other name keeps its bits";
    EXPECT_EQ(mode_of(far) & 07777, 0600u);
    EXPECT_TRUE(fs::is_symlink(b.sm.host_path("DST.DAT")));
    fs::remove_all(s);
}

// The files a save is still making are kept in a few slots for the signal
// handlers.  Slots of files that are gone by other means (their folder
// removed, as after many saves left half done in folders since cleared
// away) are taken again, so a later save is still cleaned up after a signal.
TEST(HostileSaves, ASignalStillRemovesTheTemporaryFileAfterManyLeftInFoldersSinceRemoved) {
    char t[] = "/tmp/rf_slots_XXXXXX";
    std::string dir = mkdtemp(t);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        host::ScriptedMachine sm(dir);
        host::Terminal::install_signal_handlers();
        for (int i = 0; i < 20; ++i) {
            std::string gone = dir + "/gone" + std::to_string(i);
            mkdir(gone.c_str(), 0755);
            sm.pc().files.cwd = gone;
            int16_t h = dos_open("LEFT.$$$", "wb");
            if (h < 0) _exit(3);
            dos_close(h);
            fs::remove_all(gone);
        }
        sm.pc().files.cwd = dir;
        if (dos_open("RUNEFORG.$$$", "wb") < 0) _exit(4);
        raise(SIGTERM);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{}) << "the save's temporary file was removed";
    fs::remove_all(dir);
}

// Where the folder's times do not show a change (one made in the same tick
// of a coarse clock as the folder was read), another program may have
// removed a temporary name the services still keep and put a hard link to a
// file elsewhere under another spelling of it.  The save makes its own file
// and puts that in place: the link is never renamed into place, and the
// file it leads to keeps its bytes and its permission bits.
TEST(HostileSaves, ATemporaryNameChangedUnseenSinceTheFolderWasReadIsNeverPutInPlace) {
    struct Case {
        const char* what;
        const char* kept;    // the temporary name as the folder was read
        const char* link;    // the spelling the other program links
        const char* target;  // what the save makes
        const char* saved;   // its bytes
        std::function<int16_t(Bench&)> save;
    } cases[] = {
        {"opt_save", "RUNEFORG.$$$", "runeforg.$$$", "runeforg.opt", "\x33\x33\x33\x33",
         [](Bench&) {
             OptionsRecord rec;
             memset(&rec, 0x33, sizeof rec);
             return opt_save(&rec);
         }},
        {"file_save", "rfsave$$.tmp", FILE_SAVE_TEMP, "LEVEL.DAT", "new",
         [](Bench& b) { return save_as(b, ".DAT", "LEVEL", "new"); }},
    };
    for (const Case& c : cases) {
        Bench b;
        b.sm.pc().files.faults.coarse_times = true;
        fs::create_directory(b.sm.host_path("elsewhere"));
        b.sm.write_file("elsewhere/victim", "data\n");
        std::string victim = b.sm.host_path("elsewhere/victim");
        ASSERT_EQ(chmod(victim.c_str(), 0640), 0);
        b.sm.write_file(c.kept, "left over");
        EXPECT_EQ(dos_open("ANY.DAT", "rb"), -1);  // the folder read, its names kept
        ASSERT_EQ(unlink(b.sm.host_path(c.kept).c_str()), 0);
        ASSERT_EQ(link(victim.c_str(), b.sm.host_path(c.link).c_str()), 0);

        EXPECT_EQ(c.save(b), 1) << c.what;
        EXPECT_EQ(contents(b.sm, "elsewhere/victim"), "data\n") << c.what;
        EXPECT_EQ(mode_of(victim) & 07777, 0640u) << c.what;
        EXPECT_NE(inode_of(b.sm.host_path(c.target)), inode_of(victim)) << c.what;
        EXPECT_EQ(fs::hard_link_count(victim), 1u) << c.what << ": the taken name is gone";
        EXPECT_EQ(contents(b.sm, c.target).compare(0, strlen(c.saved), c.saved), 0) << c.what;
        EXPECT_FALSE(fs::exists(b.sm.host_path(c.kept))) << c.what << ": nothing left under the kept spelling";
        EXPECT_FALSE(fs::exists(b.sm.host_path(c.link))) << c.what;
    }
}

// Two names of one file: the rename leaves only the one renamed onto, as any
// other rename does, although the host's rename does nothing for them.  A
// name renamed onto itself, in any spelling or through a link to it, stays.
TEST(HostileSaves, ARenameBetweenTwoNamesOfOneFileLeavesOnlyTheNameRenamedOnto) {
    Bench b;
    b.sm.write_file("A.DAT", "bytes");
    ASSERT_EQ(link(b.sm.host_path("A.DAT").c_str(), b.sm.host_path("B.DAT").c_str()), 0);
    EXPECT_EQ(dos_rename("A.DAT", "B.DAT"), 0);
    EXPECT_FALSE(b.sm.exists("A.DAT"));
    EXPECT_EQ(contents(b.sm, "B.DAT"), "bytes");
    EXPECT_EQ(fs::hard_link_count(b.sm.host_path("B.DAT")), 1u);
}

TEST(HostileSaves, ARenameOfAFileOntoItselfKeepsIt) {
    struct Case {
        const char* what;
        const char* onto;
        const char* link;  // a symbolic link to the file under this name, or null
    } cases[] = {
        {"the same spelling", "SELF.DAT", nullptr},
        {"another spelling", "self.dat", nullptr},
        {"a link to it", "LINK.DAT", "SELF.DAT"},
        {"a link to it by a longer path", "LINK.DAT", "./SELF.DAT"},
    };
    for (const Case& c : cases) {
        Bench b;
        b.sm.write_file("SELF.DAT", "bytes");
        if (c.link) fs::create_symlink(c.link, b.sm.host_path("LINK.DAT"));
        EXPECT_EQ(dos_rename("SELF.DAT", c.onto), 0) << c.what;
        EXPECT_EQ(contents(b.sm, "SELF.DAT"), "bytes") << c.what;
        if (c.link) EXPECT_TRUE(fs::is_symlink(b.sm.host_path("LINK.DAT"))) << c.what;
    }
}
