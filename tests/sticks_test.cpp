// Joysticks from the real world: axis values to counts, js_event streams,
// SDL's joysticks (through a virtual one) and the demo stick.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fcntl.h>
#include <set>

#include "platform/host/pc/game_port.h"
#include "platform/host/sticks/stick.h"
#include "platform/host/sticks/stick_demo.h"
#include "platform/host/sticks/stick_jsdev.h"
#include "platform/host/sticks/stick_sdl.h"
#include "support/js_stream.h"

namespace {

using js_stream::record;
using js_stream::TempDir;
using js_stream::write_all;

}  // namespace

TEST(Sticks, AxisValuesBecomeCountsOfTheDefaultCalibrationsRange) {
    const std::pair<int, int> cases[] = {
        {-32768, 0}, {-32767, 0}, {0, 250}, {32767, 500}, {16384, 375}, {-16384, 125},
        {131, 250},  {132, 251},  {-132, 249}, {-131, 250}, {32766, 499}, {-32766, 1},
    };
    for (auto [value, count] : cases) EXPECT_EQ(host::axis_to_count(value), count) << value;
}

TEST(Sticks, AJsEventFifoIsFollowedAsItsEventsCome) {
    TempDir dir;
    std::string fifo = dir.path + "/js";
    host::JsdevStick stick;
    ASSERT_TRUE(js_stream::open_fifo(fifo, stick));
    EXPECT_GE(stick.wait_fd(), 0);
    int w = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(w, 0);
    host::GamePort port;

    // INIT events report the state right after open.
    write_all(w, record(-32767, 0x82, 0) + record(32767, 0x82, 1) + record(1, 0x81, 1) + record(0, 0x81, 0));
    stick.update(port, 0);
    EXPECT_TRUE(port.attached());
    EXPECT_EQ(port.x_count(), 0);
    EXPECT_EQ(port.y_count(), 500);
    EXPECT_EQ(port.buttons(), 2u);

    // A record split across writes; axes and buttons past the first two ignored.
    std::string r = record(0, 0x02, 0) + record(1, 0x01, 0) + record(32767, 0x02, 2) + record(1, 0x01, 5);
    write_all(w, r.substr(0, 5));
    stick.update(port, 0);
    EXPECT_EQ(port.x_count(), 0) << "half a record changes nothing";
    write_all(w, r.substr(5));
    stick.update(port, 0);
    EXPECT_EQ(port.x_count(), 250);
    EXPECT_EQ(port.y_count(), 500);
    EXPECT_EQ(port.buttons(), 3u);

    // The writer going away is not the end of the stick.
    close(w);
    stick.update(port, 0);
    EXPECT_TRUE(port.attached());
    EXPECT_EQ(port.buttons(), 3u);
}

TEST(Sticks, APlainFileIsReadAsItGrowsAndAMissingPathLeavesNoStick) {
    TempDir dir;
    std::string file = dir.path + "/events";
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_TRUE(f);
    std::string first = record(16384, 0x82, 0);
    std::fwrite(first.data(), 1, first.size(), f);
    std::fflush(f);
    host::JsdevStick stick;
    std::string error;
    ASSERT_TRUE(stick.open(file, error));
    host::GamePort port;
    stick.update(port, 0);
    EXPECT_EQ(port.x_count(), 375);
    std::string more = record(-16384, 0x02, 1);
    std::fwrite(more.data(), 1, more.size(), f);
    std::fclose(f);
    stick.update(port, 0);
    EXPECT_EQ(port.y_count(), 125);

    std::unique_ptr<host::Stick> none = host::make_stick((dir.path + "/nothing").c_str(), nullptr, error);
    EXPECT_NE(error.find("nothing"), std::string::npos);
    port.set_stick(1, 1, 0);
    none->update(port, 0);
    EXPECT_FALSE(port.attached());
    EXPECT_EQ(port.read(), 0xFF);
}

// `: > FILE` and records appended after it: the file is read again from its
// start, however short the new records are, and a half record left from
// before the emptying is not glued onto them.
TEST(Sticks, APlainFileThatIsEmptiedAndRefilledIsReadFromItsStart) {
    TempDir dir;
    std::string file = dir.path + "/events";
    std::string old = record(16384, 0x82, 0) + record(16384, 0x82, 1) + record(1, 0x81, 0) + record(0, 0x02, 0).substr(0, 5);
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(old.data(), 1, old.size(), f);
    std::fclose(f);
    host::JsdevStick stick;
    std::string error;
    ASSERT_TRUE(stick.open(file, error));
    host::GamePort port;
    stick.update(port, 0);
    EXPECT_EQ(port.x_count(), 375);
    EXPECT_EQ(port.buttons(), 1u);

    ASSERT_EQ(truncate(file.c_str(), 0), 0);
    stick.update(port, 0);
    EXPECT_EQ(port.x_count(), 375) << "an empty file keeps the last state";
    f = std::fopen(file.c_str(), "ab");
    std::string fresh = record(-16384, 0x02, 0) + record(0, 0x01, 0);
    std::fwrite(fresh.data(), 1, fresh.size(), f);
    std::fclose(f);
    stick.update(port, 0);
    EXPECT_EQ(port.x_count(), 125) << "the new records are read, though the file is shorter than before";
    EXPECT_EQ(port.y_count(), 375);
    EXPECT_EQ(port.buttons(), 0u);
}

TEST(Sticks, TheDemoStickVisitsAllNineDirectionsAndBothButtons) {
    std::set<std::pair<int, int>> stops;
    std::set<unsigned> buttons;
    for (uint64_t ms = 0; ms < 9 * host::DemoStick::kStepMs; ms += 10) {
        host::DemoStick::State s = host::DemoStick::at(ms);
        ASSERT_GE(s.x, 0);
        ASSERT_LE(s.x, 500);
        ASSERT_GE(s.y, 0);
        ASSERT_LE(s.y, 500);
        if (ms % host::DemoStick::kStepMs >= host::DemoStick::kGlideMs) stops.insert({s.x, s.y});
        buttons.insert(s.buttons);
    }
    EXPECT_EQ(stops.size(), 9u);
    for (int x : {0, 250, 500})
        for (int y : {0, 250, 500}) EXPECT_TRUE(stops.count({x, y})) << x << "," << y;
    EXPECT_EQ(buttons, (std::set<unsigned>{0, 1, 2, 3}));
    EXPECT_EQ(host::DemoStick::at(0).x, host::DemoStick::at(9 * host::DemoStick::kStepMs).x) << "it goes round";
    // Gliding: counts between the stops show up too.
    host::DemoStick::State mid = host::DemoStick::at(host::DemoStick::kStepMs + host::DemoStick::kGlideMs / 2);
    EXPECT_GT(mid.y, 0);
    EXPECT_LT(mid.y, 250);
}

TEST(Sticks, SdlJoysticksArePluggedInAndOut) {
    host::SdlStick stick;
    std::string error;
    ASSERT_TRUE(stick.start(error)) << error;
    SDL_JoystickUpdate();
    if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real joystick is plugged in";
    host::GamePort port;
    stick.update(port, 0);
    EXPECT_FALSE(port.attached()) << "nothing plugged in: the port reads 0xFF";

    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* j = SDL_JoystickOpen(index);
    ASSERT_NE(j, nullptr);
    SDL_JoystickSetVirtualAxis(j, 0, -32768);
    SDL_JoystickSetVirtualAxis(j, 1, 16384);
    SDL_JoystickSetVirtualButton(j, 1, 1);
    stick.update(port, 0);
    EXPECT_TRUE(port.attached());
    EXPECT_EQ(port.x_count(), 0);
    EXPECT_EQ(port.y_count(), 375);
    EXPECT_EQ(port.buttons(), 2u);

    SDL_JoystickClose(j);
    SDL_JoystickDetachVirtual(index);
    stick.update(port, 0);
    EXPECT_FALSE(port.attached()) << "unplugged: the port reads 0xFF again";
}
