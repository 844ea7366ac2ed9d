// The terminal front end on a pseudo-terminal: taking and giving back the
// terminal, keys and clicks reaching the devices, frames on change, and
// polls that wait instead of spinning.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/codes.h"
#include "platform/host/pc/machine.h"
#include "platform/host/terminal/terminal.h"
#include "platform/host/terminal/terminal_frontend.h"
#include "platform/codes.h"
#include "platform/platform.h"
#include "ui/input.h"

namespace {

// The far side of a pseudo-terminal: what a terminal emulator would see.
struct Pty {
    int master = -1;
    std::string slave;
    std::mutex lock;
    std::string seen;
    std::atomic<bool> stop{false};
    std::atomic<bool> paused{false};  // the emulator stops reading: output backs up
    std::thread reader;

    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master);
        unlockpt(master);
        slave = ptsname(master);
        struct winsize ws = {25, 80, 0, 0};
        int s = open(slave.c_str(), O_RDWR | O_NOCTTY);
        ioctl(s, TIOCSWINSZ, &ws);
        close(s);
        reader = std::thread([this] {
            while (!stop) {
                if (paused) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                struct pollfd p = {master, POLLIN, 0};
                if (::poll(&p, 1, 10) <= 0) continue;
                char buf[4096];
                ssize_t n = read(master, buf, sizeof buf);
                if (n <= 0) continue;
                std::lock_guard<std::mutex> g(lock);
                seen.append(buf, static_cast<size_t>(n));
            }
        });
    }
    ~Pty() {
        stop = true;
        reader.join();
        close(master);
    }
    void type(const std::string& bytes) { ASSERT_EQ(write(master, bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
    // Everything the program wrote since the last call: waits until output
    // has come and then stayed quiet for `settle_ms` (half a second at most), so a
    // loaded machine's slow reader thread does not cut a frame short.
    std::string take_output(int settle_ms = 30) {
        auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        std::size_t before = static_cast<std::size_t>(-1);
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(settle_ms));
            std::lock_guard<std::mutex> g(lock);
            bool quiet = !seen.empty() && seen.size() == before;
            if (quiet || std::chrono::steady_clock::now() > give_up) {
                std::string out;
                out.swap(seen);
                return out;
            }
            before = seen.size();
        }
    }
};

bool echo_on(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    struct termios t;
    tcgetattr(fd, &t);
    close(fd);
    return (t.c_lflag & ECHO) != 0;
}

uint16_t mouse_buttons(MouseRegs& r) {
    r = {MOUSE_STATUS, 0, 0, 0};
    mouse_call(&r);
    return r.bx;
}

}  // namespace

TEST(TerminalFrontend, TakesTheTerminalFeedsTheDevicesAndGivesItBack) {
    Pty pty;
    host::Terminal term;
    ASSERT_TRUE(term.open(pty.slave.c_str()));
    host::Machine& m = host::machine();
    host::TerminalFrontend fe(m, term, host::Palette::ANSI16, nullptr);
    fe.start();
    std::string first = pty.take_output();
    for (const char* mode : {"\x1b[?1049h", "\x1b[?1000h", "\x1b[?1003h", "\x1b[?1006h"})
        EXPECT_NE(first.find(mode), std::string::npos) << "mode " << mode + 1;
    EXPECT_NE(first.find("\x1b[2J"), std::string::npos) << "the first frame";
    EXPECT_FALSE(echo_on(pty.slave));

    // A key, then a press and its release in the same read: the program's
    // mouse reads see the button held, then let go.
    pty.type("a\x1b[<0;5;3M\x1b[<0;5;3m");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(kbd_ready(), 0x1E61);
    MouseRegs r;
    EXPECT_EQ(mouse_buttons(r), 1);
    EXPECT_EQ(r.cx, 32);
    EXPECT_EQ(r.dx, 16);
    EXPECT_EQ(mouse_buttons(r), 0);
    EXPECT_EQ(kbd_read(), 0x1E61);

    // Nothing changed: nothing written.  A change: only that cell.
    pty.take_output();
    for (int i = 0; i < 20; ++i) kbd_ready();
    EXPECT_EQ(pty.take_output(), "");
    uint8_t cell[2] = {0xC9, 0x1E};
    vid_store(2 * 160 + 10 * 2, cell, 2);
    delay_ms(20);
    std::string frame = pty.take_output();
    EXPECT_NE(frame.find("\x1b[3;11H\x1b[93;44m\xe2\x95\x94"), std::string::npos);
    EXPECT_LT(frame.size(), 40u);

    // The driver's cursor shows as the cell with its attribute inverted.
    r = {MOUSE_SHOW, 0, 0, 0};
    mouse_call(&r);
    delay_ms(20);
    EXPECT_NE(pty.take_output().find("\x1b[3;5H\x1b[30;47m "), std::string::npos);

    fe.finish();
    std::string last = pty.take_output();
    EXPECT_NE(last.find("\x1b[?1003l"), std::string::npos);
    EXPECT_NE(last.find("\x1b[?1049l"), std::string::npos);
    EXPECT_NE(last.find("\x1b[?25h"), std::string::npos);
    EXPECT_GT(last.find("\xe2\x95\x94"), last.find("\x1b[?1049l")) << "the last screen stays on the ordinary screen";
    EXPECT_TRUE(echo_on(pty.slave)) << "termios restored";
}

TEST(TerminalFrontend, EmptyPollsTurnIntoWaitsThatAKeyEnds) {
    Pty pty;
    host::Terminal term;
    ASSERT_TRUE(term.open(pty.slave.c_str()));
    host::TerminalFrontend fe(host::machine(), term, host::Palette::ANSI16, nullptr);
    fe.start();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 40; ++i) kbd_ready();
    auto idle = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(idle, std::chrono::milliseconds(100)) << "40 empty polls should mostly wait";

    std::thread typist([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pty.type("\r");
    });
    t0 = std::chrono::steady_clock::now();
    uint16_t key = 0;
    while (!(key = kbd_ready())) {
    }
    auto waited = std::chrono::steady_clock::now() - t0;
    typist.join();
    EXPECT_EQ(key, KEY_ENTER);
    // The latency itself is measured by bench/measure.py; a loaded machine
    // must not fail this, so it only checks that the key ends the waiting.
    EXPECT_LT(waited, std::chrono::seconds(2)) << "a wait ends when the key comes";
    fe.finish();
}

TEST(TerminalFrontend, AFrameTheTerminalDidNotTakeIsDrawnAgainInFull) {
    Pty pty;
    host::Terminal term;
    ASSERT_TRUE(term.open(pty.slave.c_str()));
    host::TerminalFrontend fe(host::machine(), term, host::Palette::ANSI16, nullptr);
    fe.start();
    uint8_t blank[2] = {' ', 0x07};
    vid_store(4 * 160 + 20 * 2, blank, 2);
    delay_ms(20);
    pty.take_output();

    // The terminal stops reading and its buffer fills up.
    pty.paused = true;
    int filler = open(pty.slave.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(filler, 0);
    std::string junk(4096, 'x');
    // The kernel moves what was written on in the background: fill until
    // even a single byte stays refused a while later.
    for (int tries = 0; tries < 100; ++tries) {
        for (std::size_t chunk = junk.size(); chunk > 0; chunk /= 2)
            while (write(filler, junk.data(), chunk) > 0) {
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (write(filler, "x", 1) < 0 && errno == EAGAIN) break;
    }
    close(filler);

    // A change that cannot be written: the front end gives up on it.
    uint8_t cell[2] = {0xCB, 0x1E};
    vid_store(4 * 160 + 20 * 2, cell, 2);
    auto t0 = std::chrono::steady_clock::now();
    delay_ms(20);
    ASSERT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500)) << "the write did not wait";

    // Reading again: the next frame redraws the whole screen, the change
    // included, although the video memory has not changed since.
    pty.paused = false;
    pty.take_output();
    delay_ms(40);
    std::string again = pty.take_output();
    EXPECT_NE(again.find("\x1b[2J"), std::string::npos) << "a full redraw";
    EXPECT_NE(again.find("\xe2\x95\xa6"), std::string::npos) << "the change that was lost";
    fe.finish();
}

TEST(TerminalFrontend, APasteOfAnyLengthArrivesWholeAndInOrder) {
    Pty pty;
    host::Terminal term;
    ASSERT_TRUE(term.open(pty.slave.c_str()));
    host::TerminalFrontend fe(host::machine(), term, host::Palette::ANSI16, nullptr);
    fe.start();
    std::string paste;
    for (int k = 0; k < 5000; ++k) paste += static_cast<char>('a' + k % 26);
    // The terminal takes what it can while the program reads; the rest waits.
    auto typist = [&](const std::string& bytes) {
        return std::thread([&pty, bytes] {
            for (std::size_t done = 0; done < bytes.size();) {
                ssize_t w = write(pty.master, bytes.data() + done, bytes.size() - done);
                if (w > 0) done += static_cast<std::size_t>(w);
                else std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    };
    std::thread t = typist(paste + "\r");
    std::string got;
    bool enter = false;
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!enter && std::chrono::steady_clock::now() < give_up) {
        if (!kbd_ready()) continue;
        uint16_t key = kbd_read();
        if (key == KEY_ENTER) enter = true;
        else got += static_cast<char>(key & 0xFF);
    }
    t.join();
    EXPECT_TRUE(enter) << "the Enter after the paste";
    EXPECT_EQ(got.size(), paste.size());
    EXPECT_TRUE(got == paste) << "every key, in order";

    // The same into a line input: it keeps what fits and the Enter ends it.
    if (enter) {
        t = typist(paste + "\r");
        char text[82] = "";
        EXPECT_EQ(line_input(0, 0, 79, text), 79);
        EXPECT_EQ(std::string(text), paste.substr(0, 79));
        t.join();
    }
    fe.finish();
}
