// js_event sources that end, lie or never stop: each must leave the program
// with a port that reads sensibly and nothing to spin on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/host/pc/game_port.h"
#include "platform/host/sticks/stick.h"
#include "platform/host/sticks/stick_jsdev.h"
#include "support/js_stream.h"

namespace {

using js_stream::record;
using js_stream::TempDir;
using js_stream::write_all;

// Runs `work` in a child process; true when it finished within `ms`.  A
// child that did not is killed, so that a stick reading for ever fails the
// test instead of hanging it.
bool finishes_within(int ms, const std::function<bool()>& work) {
    pid_t child = fork();
    if (child == 0) _exit(work() ? 0 : 1);
    for (int waited = 0; waited < ms; waited += 5) {
        int status;
        if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        usleep(5000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return false;
}

// Whether the stick's descriptor would wake a poll now: a source with
// nothing to say must not.
bool wakes_a_poll(const host::Stick& stick) {
    if (stick.wait_fd() < 0) return false;
    struct pollfd p = {stick.wait_fd(), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

}  // namespace

TEST(HostileSticks, WhatIsNeitherAJoystickAFifoNorAFileIsRefusedWithAMessage) {
    TempDir dir;
    for (std::string path : {std::string("/dev/null"), std::string("/dev/zero"), std::string("/dev/urandom"), dir.path}) {
        std::string error;
        std::unique_ptr<host::Stick> stick;
        bool returns = finishes_within(1000, [&] {
            std::string e;
            host::GamePort port;
            auto s = host::make_stick(path.c_str(), nullptr, e);
            s->update(port, 0);
            return true;
        });
        EXPECT_TRUE(returns) << path << ": opening and one update must come back";
        if (!returns) continue;
        stick = host::make_stick(path.c_str(), nullptr, error);
        EXPECT_NE(error.find(path), std::string::npos) << path << ": " << error;
        EXPECT_NE(error.find("not a joystick"), std::string::npos) << path << ": " << error;
        host::GamePort port;
        port.set_stick(1, 1, 0);
        stick->update(port, 0);
        EXPECT_FALSE(port.attached()) << path;
        EXPECT_FALSE(wakes_a_poll(*stick)) << path << ": nothing to spin on";
    }
}

TEST(HostileSticks, AFifoWhoseWriterLeavesKeepsTheLastStateAndGoesQuiet) {
    TempDir dir;
    std::string fifo = dir.path + "/js";
    host::JsdevStick stick;
    ASSERT_TRUE(js_stream::open_fifo(fifo, stick));
    host::GamePort port;
    EXPECT_FALSE(wakes_a_poll(stick)) << "no writer yet";

    // A writer that stops in the middle of a record and goes away: its half
    // record is dropped, and the next writer's records start afresh.
    int w = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(w, 0);
    write_all(w, record(32767, 0x82, 0) + record(1, 0x81, 0) + record(-32767, 0x02, 1).substr(0, 3));
    close(w);
    for (int k = 0; k < 3; ++k) stick.update(port, 0);
    EXPECT_TRUE(port.attached()) << "the port keeps the last state";
    EXPECT_EQ(port.x_count(), 500);
    EXPECT_EQ(port.y_count(), 250);
    EXPECT_EQ(port.buttons(), 1u);
    EXPECT_FALSE(wakes_a_poll(stick)) << "after the end nothing is left to poll";

    w = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(w, 0);
    write_all(w, record(-32767, 0x02, 1) + record(0, 0x01, 0));
    stick.update(port, 0);
    EXPECT_EQ(port.y_count(), 0) << "the record boundary starts again with the new writer";
    EXPECT_EQ(port.buttons(), 0u);
    close(w);
    stick.update(port, 0);
    EXPECT_FALSE(wakes_a_poll(stick));
}

TEST(HostileSticks, StrayBytesDoNotMisalignTheRecordsAfterThem) {
    TempDir dir;
    std::string fifo = dir.path + "/js";
    host::JsdevStick stick;
    ASSERT_TRUE(js_stream::open_fifo(fifo, stick));
    int w = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(w, 0);
    host::GamePort port;
    write_all(w, record(0, 0x82, 0) + record(0, 0x82, 1));
    stick.update(port, 0);
    for (std::string stray : {std::string("\xAA\xBB\xCC"), std::string("\x01"), std::string(5, '\0')}) {
        write_all(w, stray + record(-32767, 0x02, 0, 0x12345) + record(32767, 0x02, 1, 0x12346) +
                         record(1, 0x01, 1, 0x12347));
        stick.update(port, 0);
        EXPECT_EQ(port.x_count(), 0) << stray.size() << " stray bytes";
        EXPECT_EQ(port.y_count(), 500) << stray.size() << " stray bytes";
        EXPECT_EQ(port.buttons(), 2u) << stray.size() << " stray bytes";
        // And back to the middle, released, with no stray bytes.
        write_all(w, record(0, 0x02, 0) + record(0, 0x02, 1) + record(0, 0x01, 1));
        stick.update(port, 0);
        EXPECT_EQ(port.x_count(), 250);
        EXPECT_EQ(port.y_count(), 250);
        EXPECT_EQ(port.buttons(), 0u);
    }
    close(w);
}

TEST(HostileSticks, AFastSourceIsReadABoundedAmountAtATime) {
    // A file that a writer never stops adding to must not keep one update
    // reading for ever.
    TempDir dir;
    std::string file = dir.path + "/events";
    close(open(file.c_str(), O_WRONLY | O_CREAT, 0600));
    EXPECT_TRUE(finishes_within(3000, [&] {
        host::JsdevStick stick;
        std::string error;
        if (!stick.open(file, error)) return false;
        pid_t writer = fork();
        if (writer == 0) {
            int w = open(file.c_str(), O_WRONLY | O_APPEND);
            std::string burst;
            for (int k = 0; k < 512; ++k) burst += record(static_cast<int16_t>(k), 0x02, 0);
            for (;;)
                if (write(w, burst.data(), burst.size()) < 0) _exit(0);
        }
        host::GamePort port;
        usleep(100000);
        for (int k = 0; k < 5; ++k) stick.update(port, 0);
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        return port.attached();
    }));
}
