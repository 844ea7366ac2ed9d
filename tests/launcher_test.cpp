// Starting host programs: exit statuses, starts that fail, and the screen
// handed on to the program started.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/codes.h"
#include "platform/host/pc/machine.h"
#include "platform/host/terminal/launcher.h"
#include "platform/host/terminal/screen_handoff.h"

namespace {

// A file in a folder of this process's own, removed when it ends: another
// test process (or checkout) writing a script of the same name while this
// one runs it would make it busy.
std::string temp_path(const std::string& name) {
    static char folder[PATH_MAX];
    if (!folder[0]) {
        std::string t = (std::filesystem::temp_directory_path() / "rf_launcher_XXXXXX").string();
        if (!mkdtemp(t.data())) ADD_FAILURE() << "no temporary folder";
        snprintf(folder, sizeof folder, "%s", t.c_str());
        std::atexit([] { std::filesystem::remove_all(folder); });
    }
    return std::string(folder) + "/" + name;
}

std::string script(const std::string& name, const std::string& body, bool executable = true) {
    std::string path = temp_path(name);
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), executable ? 0755 : 0644);
    return path;
}

}  // namespace

TEST(Launcher, WaitGivesTheExitStatusOrMinusOneWhenNothingStarted) {
    std::string out = temp_path("rf_launcher_args");
    std::string seven = script("rf_launcher_seven", "echo \"$0 $1 $2\" > " + out + "; exit 7");
    EXPECT_EQ(host::run_and_wait(seven, {"SETUP.EXE", "a b", "c"}), 7);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.substr(line.size() - 6), " a b c") << "arguments passed as given, no shell splitting";

    EXPECT_EQ(host::run_and_wait(script("rf_launcher_zero", "exit 0"), {"x"}), 0);
    EXPECT_EQ(host::run_and_wait(script("rf_launcher_255", "exit 255"), {"x"}), 255)
        << "a program that exits 255 is told apart from one that did not start";
    EXPECT_EQ(host::run_and_wait("/nonexistent/prog", {"prog"}), -1);
    EXPECT_EQ(host::run_and_wait(script("rf_launcher_noexec", "exit 0", false), {"x"}), -1);
    EXPECT_EQ(host::run_and_wait(script("rf_launcher_kill", "kill -TERM $$"), {"x"}), 128 + 15);
    std::remove(out.c_str());
}

// What a start reports beside its status: the error of one that could not
// begin, the signal that ended one, how long it ran; and which of those count
// as a program that could not get going.
TEST(Launcher, AStartReportsWhyItFailedAndHowTheProgramEnded) {
    struct Case {
        const char* name;
        std::string path;
        int status, error, signal;
        int16_t reason;  // as the front end turns it into run_failure's
    };
    const Case cases[] = {
        {"gone since it was found", "/nonexistent/prog", -1, ENOENT, 0, RUN_NOT_PROGRAM},
        {"not executable", script("rf_launcher_noexec2", "exit 0", false), -1, EACCES, 0, RUN_NOT_PROGRAM},
        {"no interpreter", script("rf_launcher_nointerp", "", true), -1, ENOENT, 0, RUN_NOT_PROGRAM},
        {"crashed at once", script("rf_launcher_kill2", "kill -SEGV $$"), 128 + SIGSEGV, 0, SIGSEGV, RUN_ENDED_SIGNAL},
        {"aborted at once", script("rf_launcher_abrt", "kill -ABRT $$"), 128 + SIGABRT, 0, SIGABRT, RUN_ENDED_SIGNAL},
        {"bus error at once", script("rf_launcher_bus", "kill -BUS $$"), 128 + SIGBUS, 0, SIGBUS, RUN_ENDED_SIGNAL},
        {"illegal instruction at once", script("rf_launcher_ill", "kill -ILL $$"), 128 + SIGILL, 0, SIGILL,
         RUN_ENDED_SIGNAL},
        // Ended by the person's keys, a hang-up or another program: its own
        // ending, however soon.
        {"interrupted at once", script("rf_launcher_int", "kill -INT $$"), 128 + SIGINT, 0, SIGINT, RUN_STARTED},
        {"quit at once", script("rf_launcher_quit", "kill -QUIT $$"), 128 + SIGQUIT, 0, SIGQUIT, RUN_STARTED},
        {"terminated at once", script("rf_launcher_term", "kill -TERM $$"), 128 + SIGTERM, 0, SIGTERM, RUN_STARTED},
        {"hung up at once", script("rf_launcher_hup", "kill -HUP $$"), 128 + SIGHUP, 0, SIGHUP, RUN_STARTED},
        {"killed at once", script("rf_launcher_kill9", "kill -KILL $$"), 128 + SIGKILL, 0, SIGKILL, RUN_STARTED},
        {"status 127 at once", script("rf_launcher_127", "exit 127"), 127, 0, 0, RUN_ENDED_STATUS},
        {"status 126 at once", script("rf_launcher_126", "exit 126"), 126, 0, 0, RUN_ENDED_STATUS},
        {"an ordinary status", script("rf_launcher_3", "exit 3"), 3, 0, 0, RUN_STARTED},
    };
    // A script whose interpreter is not there: its #! line names a missing one.
    std::ofstream(cases[2].path) << "#!/nonexistent/sh\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::StartReport how;
        EXPECT_EQ(host::run_and_wait(c.path, {"x"}, &how), c.status);
        EXPECT_EQ(how.error, c.error);
        EXPECT_EQ(how.signal, c.signal);
        EXPECT_LT(how.ms, host::kAtOnceMs);
        int16_t reason = RUN_STARTED, detail = 0;
        if (c.status == -1) {
            static host::Machine m;
            host::note_start_error(m, how.error);
            reason = m.start_reason;
        } else {
            host::ended_at_once(c.status, how.signal, how.ms, reason, detail);
        }
        EXPECT_EQ(reason, c.reason);
        if (reason == RUN_ENDED_SIGNAL) EXPECT_EQ(detail, c.signal);
        if (reason == RUN_ENDED_STATUS) EXPECT_EQ(detail, c.status);
    }
    // The same endings after the program has run a while are its own.
    int16_t reason = RUN_STARTED, detail = 0;
    EXPECT_FALSE(host::ended_at_once(128 + SIGINT, SIGINT, host::kAtOnceMs, reason, detail));
    EXPECT_FALSE(host::ended_at_once(127, 0, host::kAtOnceMs + 500, reason, detail));
    EXPECT_EQ(reason, RUN_STARTED);
    EXPECT_EQ(host::start_reason_of(ENOMEM), RUN_NO_MEMORY);
    EXPECT_EQ(host::start_reason_of(E2BIG), RUN_NO_MEMORY);
    EXPECT_EQ(host::start_reason_of(ENOEXEC), RUN_NOT_PROGRAM);
    EXPECT_EQ(host::start_reason_of(ENOENT), RUN_NOT_FOUND);
    EXPECT_EQ(host::start_reason_of(ETXTBSY), RUN_REFUSED);
}

// A program started by another finds the screen, the cursor, the keys its
// caller had read and the records it offered, and leaves its own unused keys
// for the caller; keys a program never took come back as they were offered.
TEST(Launcher, AStartedProgramFindsItsCallersScreenAndKeysAndLeavesItsOwn) {
    static host::Machine caller, started;
    for (int i = 0; i < 80 * 25; ++i) {
        uint16_t cell = static_cast<uint16_t>(0x1E00 | (0x41 + i % 26));
        caller.video.store(static_cast<unsigned>(i * 2), &cell, 2);
    }
    caller.cursor_column = 17;
    caller.cursor_row = 9;
    host::HandedKeys offered;
    offered.codes = {0x1E61, 0x011B, 0x4800};
    offered.bytes = "\x1b[";  // a sequence cut off
    struct termios modes;
    std::memset(&modes, 0, sizeof modes);
    modes.c_lflag = ECHO;
    host::handoff_offer(host::HANDOFF_TERMINAL_PROBE, std::string("answer\0!", 8));
    {
        host::ScreenHandoff handoff(caller, offered, &modes, false);
        ASSERT_NE(getenv("RF_SCREEN_FD"), nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            bool taken = host::take_handed_screen(started);
            bool same = std::memcmp(started.video.bytes(), caller.video.bytes(), host::Video::kBytes) == 0;
            bool cursor = started.cursor_column == 17 && started.cursor_row == 9;
            host::HandedKeys keys = host::handoff_keys();
            bool got_keys = keys.codes == offered.codes && keys.bytes == offered.bytes;
            bool once = host::handoff_keys().empty();
            struct termios got;
            bool got_modes = host::handoff_modes(got) && got.c_lflag == ECHO;
            std::string record;
            bool got_record = host::handoff_handed(host::HANDOFF_TERMINAL_PROBE, record) &&
                              record == std::string("answer\0!", 8);
            host::HandedKeys left;
            left.codes = {0x1C0D};
            left.bytes = "x";
            host::handoff_leave(left);
            int failed = (taken && same && cursor ? 0 : 1) | (got_keys && once ? 0 : 2) | (got_modes ? 0 : 4) |
                         (got_record ? 0 : 8) | (getenv("RF_SCREEN_FD") == nullptr ? 0 : 16);
            _exit(failed);
        }
        int status = -1;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the started program's checks that failed (bits): " << WEXITSTATUS(status);
        host::HandedKeys left;
        ASSERT_TRUE(handoff.left_keys(left));
        EXPECT_EQ(left.codes, std::vector<uint16_t>({0x1C0D}));
        EXPECT_EQ(left.bytes, "x");
    }
    EXPECT_EQ(getenv("RF_SCREEN_FD"), nullptr) << "offered only while a program is started";
    {
        // Nothing took them (the program could not start): they are the caller's.
        host::ScreenHandoff handoff(caller, offered, nullptr, false);
        host::HandedKeys back;
        ASSERT_TRUE(handoff.left_keys(back));
        EXPECT_EQ(back.codes, offered.codes);
        EXPECT_EQ(back.bytes, offered.bytes);
    }
    {
        // Taken, then the program was ended before it could leave any.
        host::ScreenHandoff handoff(caller, offered, nullptr, false);
        pid_t pid = fork();
        if (pid == 0) _exit(host::take_handed_screen(started) ? 0 : 1);
        int status = -1;
        waitpid(pid, &status, 0);
        host::HandedKeys back;
        EXPECT_FALSE(handoff.left_keys(back));
        EXPECT_TRUE(back.empty());
    }

    // A descriptor that is not a handed-on screen leaves the screen alone.
    uint16_t before = started.video.cell(0, 0);
    std::string wrong_size = temp_path("rf_screen_wrong");
    std::ofstream(wrong_size) << "not a screen";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int file = open(wrong_size.c_str(), O_RDONLY);
    for (std::string value : {std::to_string(file), std::to_string(fds[0]), std::string("12x"), std::string("-1")}) {
        setenv("RF_SCREEN_FD", value.c_str(), 1);
        EXPECT_FALSE(host::take_handed_screen(started)) << value;
        EXPECT_EQ(getenv("RF_SCREEN_FD"), nullptr) << value;
    }
    EXPECT_EQ(started.video.cell(0, 0), before);
    close(fds[0]);
    close(fds[1]);
    close(file);
    std::remove(wrong_size.c_str());
}

// A number under the variable that names a standard stream or a file that
// only looks like a handed-on one (the very bytes of one, in a file or an
// anonymous file not sealed as ours) is neither read nor closed: a script
// that sets it by mistake keeps its output.
TEST(Launcher, AHandedScreenIsOnlyOurOwnAnonymousFile) {
    static host::Machine caller, started;
    pid_t pid = fork();
    if (pid == 0) {
        auto still_open = [](int fd) { return fcntl(fd, F_GETFD) != -1; };
        bool ok = true;
        // The bytes of a real hand-over.
        std::string block;
        {
            host::ScreenHandoff real(caller, host::HandedKeys(), nullptr, false);
            const char* number = getenv("RF_SCREEN_FD");
            int fd = number ? std::atoi(number) : -1;
            struct stat st;
            ok &= fd > 2 && fstat(fd, &st) == 0 && st.st_size > 0;
            block.resize(ok ? static_cast<std::size_t>(st.st_size) : 0);
            ok &= pread(fd, &block[0], block.size(), 0) == static_cast<ssize_t>(block.size());
        }
        auto holding_block = [&](int fd) {
            return fd >= 0 && pwrite(fd, block.data(), block.size(), 0) == static_cast<ssize_t>(block.size());
        };
        // Standard output redirected to a regular file holding them.
        std::string path = std::filesystem::temp_directory_path() / ("rf_screen_stdout" + std::to_string(getpid()));
        int file = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        ok &= holding_block(file);
        ok &= dup2(file, 1) == 1;
        setenv("RF_SCREEN_FD", "1", 1);
        ok &= !host::take_handed_screen(started) && still_open(1);
        // The same file at a descriptor of its own, and an anonymous file of
        // our name holding them, but not sealed.
        setenv("RF_SCREEN_FD", std::to_string(file).c_str(), 1);
        ok &= !host::take_handed_screen(started) && still_open(file);
        int other = memfd_create("rf-screen", MFD_ALLOW_SEALING);
        ok &= holding_block(other);
        setenv("RF_SCREEN_FD", std::to_string(other).c_str(), 1);
        ok &= !host::take_handed_screen(started) && still_open(other);
        for (const char* stream : {"0", "2"}) {
            setenv("RF_SCREEN_FD", stream, 1);
            ok &= !host::take_handed_screen(started) && still_open(std::atoi(stream));
        }
        unlink(path.c_str());
        _exit(ok ? 0 : 1);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
