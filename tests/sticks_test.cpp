// Joysticks from the real world: axis values to counts, js_event streams,
// SDL's joysticks (through a virtual one) and the demo stick.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fcntl.h>
#include <algorithm>
#include <memory>
#include <set>

#include "platform/codes.h"
#include "platform/common/demo_stick.h"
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
    // The pairs fit 250 + value * 250 / 32767 with the quotient cut toward zero: 131 gives just
    // under 1 and stays at 250, 132 gives 251 and -132 gives 249. So the two sides mirror each
    // other, and -32768, one past the symmetric range, still lands on 0 and not below it.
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
    // Opening a FIFO for writing with O_NONBLOCK fails when nobody has it open for reading, so a
    // good descriptor here also shows that the stick holds the reading end.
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

    EXPECT_FALSE(port.plugged(host::GamePort::STICK_B)) << "no record for a second stick yet";

    // A record split across writes; axes and buttons past the first four ignored.
    std::string r = record(0, 0x02, 0) + record(1, 0x01, 0) + record(32767, 0x02, 4) + record(1, 0x01, 5);
    // Five of the first record's eight bytes: the time and the low byte of the value. The stick
    // has to hold them until the other three come, and must not act on a value it knows only half
    // of.
    write_all(w, r.substr(0, 5));
    stick.update(port, 0);
    EXPECT_EQ(port.x_count(), 0) << "half a record changes nothing";
    write_all(w, r.substr(5));
    // The first record is now whole and takes axis 0 to 250; button 0 joins button 1, 1 + 2 = 3.
    // Axis 4 and button 5 must neither change a count nor plug in stick B.
    stick.update(port, 0);
    EXPECT_EQ(port.x_count(), 250);
    EXPECT_EQ(port.y_count(), 500);
    EXPECT_EQ(port.buttons(), 3u);
    EXPECT_FALSE(port.plugged(host::GamePort::STICK_B));

    // Axes 2 and 3 and buttons 2 and 3 are stick B.
    write_all(w, record(32767, 0x02, 2) + record(-16384, 0x02, 3) + record(1, 0x01, 3));
    // Stick B's axes are counts 2 and 3 of the port, but its buttons are numbered from 0 again:
    // button 3 of the device is bit 1, so stick_buttons gives 2 while stick A's word stays at 3.
    stick.update(port, 0);
    EXPECT_TRUE(port.plugged(host::GamePort::STICK_B));
    EXPECT_EQ(port.count(2), 500);
    EXPECT_EQ(port.count(3), 125);
    EXPECT_EQ(port.stick_buttons(host::GamePort::STICK_B), 2u);
    EXPECT_EQ(port.buttons(), 3u) << "stick A's buttons are its own";
    write_all(w, record(1, 0x01, 2) + record(0, 0x01, 1));
    stick.update(port, 0);
    EXPECT_EQ(port.stick_buttons(host::GamePort::STICK_B), 3u);
    EXPECT_EQ(port.buttons(), 1u);

    // The writer going away is not the end of the stick.
    close(w);
    stick.update(port, 0);
    EXPECT_TRUE(port.attached());
    EXPECT_EQ(port.buttons(), 1u);
    EXPECT_EQ(port.stick_buttons(host::GamePort::STICK_B), 3u);
}

TEST(Sticks, APlainFileIsReadAsItGrowsAndAMissingPathLeavesNoStick) {
    TempDir dir;
    std::string file = dir.path + "/events";
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_TRUE(f);
    std::string first = record(16384, 0x82, 0);
    std::fwrite(first.data(), 1, first.size(), f);
    // Without the flush the eight bytes could wait in the stdio buffer and the first update would
    // find an empty file.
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
    // make_stick gives a stick even for a path that is not there, with the reason in `error`. The
    // port is given a state first, so that the update itself has to clear it.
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
    // Three whole records and five bytes of a fourth, 29 bytes in all. The two records written
    // later make 16, so a read position kept from before would lie past the end of the file and
    // neither would be seen.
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
    // Axis 1 has no new record and keeps the 375 it had before the emptying.
    stick.update(port, 0);
    EXPECT_EQ(port.x_count(), 125) << "the new records are read, though the file is shorter than before";
    EXPECT_EQ(port.y_count(), 375);
    EXPECT_EQ(port.buttons(), 0u);
}

TEST(Sticks, TheDemoStickPlaysTheSharedCycleFromItsFirstUpdateAndAgainAfterARestart) {
    // The terminal's demo stick is the cycle of platform/common/demo_stick.h,
    // counted from the first update; the page restarts it for each program.
    host::GamePort port;
    host::DemoStick demo;
    // A start far from 0 shows that the stick counts from its first update and not from the clock
    // it is given: the first pass of the loop, with 0 added, sets the start for those that follow.
    const uint64_t t0 = 123456;
    for (uint64_t after : {0u, 1700u, 3500u, 3650u, 5000u, 9000u, 10500u, 25000u}) {
        demo.update(port, t0 + after);
        DemoStickState want = demo_stick_at(after);
        ASSERT_TRUE(port.attached());
        EXPECT_EQ(port.x_count(), want.x) << after;
        EXPECT_EQ(port.y_count(), want.y) << after;
        EXPECT_EQ(port.buttons(), want.buttons) << after;
    }
    demo.restart();
    // This time was 3650 ms into the old cycle; after the restart it is moment 0 of a new one.
    demo.update(port, t0 + 3650);
    EXPECT_EQ(port.x_count(), 250);
    EXPECT_EQ(port.y_count(), 250);
    EXPECT_EQ(port.buttons(), 0u) << "a restarted cycle begins at rest at the centre";
}

TEST(Sticks, TheDemosSecondStickCirclesAtTheFullRadiusAndPressesButtonsThreeAndFour) {
    const uint64_t lap = 8 * DEMO_B_STEP_MS;
    std::set<unsigned> buttons;
    int farthest[8] = {0};  // squared distance from the centre, by octant
    for (uint64_t ms = 0; ms < lap; ms += 5) {
        DemoStickState s = demo_stick_b_at(ms);
        int dx = s.x - 250, dy = s.y - 250;
        int r2 = dx * dx + dy * dy;
        // Never outside the circle, never far inside it (an octagon's chords).
        ASSERT_LE(r2, 250 * 250 + 500) << ms;
        // The middle of an octagon's side is 250 * cos(22.5 degrees), about 231 counts from the
        // centre, just above the floor of 230. The ceiling of 62500 + 500 leaves under one count
        // for rounding to whole numbers.
        ASSERT_GE(r2, 230 * 230) << ms;
        buttons.insert(s.buttons);
        int octant = static_cast<int>(ms / DEMO_B_STEP_MS);
        farthest[octant] = std::max(farthest[octant], r2);
    }
    // Each eighth of the lap has to come within one count of the full radius, so that an orbit too
    // small on one side does not pass on the strength of the others.
    for (int r2 : farthest) EXPECT_GE(r2, 249 * 249);
    // These are stick B's own bits, 1 for the third button and 2 for the fourth. There is no 3 in
    // the set: the two are not down together at a sampled moment.
    EXPECT_EQ(buttons, (std::set<unsigned>{0, 1, 2}));
    EXPECT_EQ(demo_stick_b_at(0).y, 0) << "it starts at up";
    EXPECT_EQ(demo_stick_b_at(2 * DEMO_B_STEP_MS).x, 500) << "a quarter lap on: right";
    EXPECT_EQ(demo_stick_b_at(lap).y, demo_stick_b_at(0).y) << "it goes round";

    host::GamePort port;
    host::DemoStick demo;
    demo.update(port, 1000);
    demo.update(port, 1000 + 4 * DEMO_B_STEP_MS);
    EXPECT_TRUE(port.plugged(host::GamePort::STICK_B));
    EXPECT_EQ(port.count(2), 250);
    EXPECT_EQ(port.count(3), 500) << "half a lap from the start: down";
    EXPECT_EQ(port.stick_buttons(host::GamePort::STICK_B), 2u);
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
    // The virtual axes and buttons are set through an open joystick. SDL holds the new values back
    // until its next joystick update, which this test leaves to stick.update.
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

    EXPECT_FALSE(port.plugged(host::GamePort::STICK_B)) << "two axes: no second stick";

    SDL_JoystickClose(j);
    SDL_JoystickDetachVirtual(index);
    stick.update(port, 0);
    EXPECT_FALSE(port.attached()) << "unplugged: the port reads 0xFF again";
}

// A joystick SDL has no mapping for keeps its axes 2 and 3 as stick B, with
// a second joystick plugged in too; a second joystick is stick B only for a
// first one without axes 2 and 3.
TEST(Sticks, AnSdlStickPassesWhatIsAskedToTheDemoStandingInForAPad) {
    host::SdlStick stick(std::make_unique<host::DemoStick>());
    std::string error;
    ASSERT_TRUE(stick.start(error)) << error;
    SDL_JoystickUpdate();
    if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real joystick is plugged in";
    host::GamePort port;
    stick.update(port, 1000);
    stick.update(port, 5000);
    DemoStickState free_a = demo_stick_at(4000);
    ASSERT_NE(free_a.y, 250) << "the cycle is away from the centre by then";
    EXPECT_EQ(port.y_count(), free_a.y);
    stick.ask(0, STICK_REST);
    stick.update(port, 5010);
    EXPECT_EQ(port.x_count(), 250);
    EXPECT_EQ(port.y_count(), 250) << "the demo rests as asked";
}

TEST(Sticks, SdlStickBIsAnUnknownJoysticksAxesTwoAndThreeElseASecondJoystick) {
    host::SdlStick stick;
    std::string error;
    ASSERT_TRUE(stick.start(error)) << error;
    SDL_JoystickUpdate();
    if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real joystick is plugged in";
    host::GamePort port;

    int first = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 4, 4, 0);
    ASSERT_GE(first, 0) << SDL_GetError();
    ASSERT_FALSE(SDL_IsGameController(first)) << "SDL has no mapping for it";
    SDL_Joystick* j = SDL_JoystickOpen(first);
    ASSERT_NE(j, nullptr);
    SDL_JoystickSetVirtualAxis(j, 0, 32767);
    SDL_JoystickSetVirtualAxis(j, 2, -32767);
    SDL_JoystickSetVirtualAxis(j, 3, 16384);
    SDL_JoystickSetVirtualButton(j, 3, 1);
    stick.update(port, 0);
    EXPECT_EQ(port.x_count(), 500);
    EXPECT_EQ(port.buttons(), 0u);
    ASSERT_TRUE(port.plugged(host::GamePort::STICK_B));
    EXPECT_EQ(port.count(2), 0);
    EXPECT_EQ(port.count(3), 375);
    EXPECT_EQ(port.stick_buttons(host::GamePort::STICK_B), 2u);

    // A second joystick leaves stick B on the first one's axes 2 and 3.
    int second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
    ASSERT_GE(second, 0) << SDL_GetError();
    SDL_Joystick* k = SDL_JoystickOpen(second);
    ASSERT_NE(k, nullptr);
    SDL_JoystickSetVirtualAxis(k, 1, -32767);
    SDL_JoystickSetVirtualButton(k, 0, 1);
    stick.update(port, 0);
    EXPECT_EQ(port.x_count(), 500) << "stick A stays on the first";
    EXPECT_EQ(port.count(2), 0);
    EXPECT_EQ(port.count(3), 375);
    EXPECT_EQ(port.stick_buttons(host::GamePort::STICK_B), 2u);

    // The first one pulled out: the second one is all there is, as stick A.
    SDL_JoystickClose(j);
    SDL_JoystickDetachVirtual(first);
    stick.update(port, 0);
    EXPECT_EQ(port.x_count(), 250);
    EXPECT_EQ(port.y_count(), 0);
    EXPECT_EQ(port.buttons(), 1u);
    EXPECT_FALSE(port.plugged(host::GamePort::STICK_B));

    // A two-axis one plugged in after it: stick B is its first stick, since
    // the stick A joystick has no second stick of its own.
    int third = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
    ASSERT_GE(third, 0) << SDL_GetError();
    SDL_Joystick* l = SDL_JoystickOpen(third);
    ASSERT_NE(l, nullptr);
    SDL_JoystickSetVirtualAxis(l, 0, 16384);
    SDL_JoystickSetVirtualButton(l, 1, 1);
    stick.update(port, 0);
    EXPECT_EQ(port.y_count(), 0) << "stick A stays on the one that was there";
    ASSERT_TRUE(port.plugged(host::GamePort::STICK_B));
    EXPECT_EQ(port.count(2), 375);
    EXPECT_EQ(port.count(3), 250);
    EXPECT_EQ(port.stick_buttons(host::GamePort::STICK_B), 2u);

    // Device indexes move down as devices go: find each one's again.
    for (SDL_Joystick* js : {k, l}) {
        SDL_JoystickID id = SDL_JoystickInstanceID(js);
        SDL_JoystickClose(js);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    stick.update(port, 0);
    EXPECT_FALSE(port.attached());
}

namespace {

// A virtual pad with a console-style pad's vendor and product, its axes and
// buttons in the kernel's order (left X, left Y, left trigger, right X,
// right Y, right trigger; A, B, X, Y, the shoulders, back, start, guide, the
// stick buttons) and a hat, given the mapping SDL's database has for that
// pad under the virtual device's own GUID.  Index -1 when it cannot be made.
struct VirtualPad {
    int index = -1;
    SDL_Joystick* joystick = nullptr;
    explicit VirtualPad(const char* name) {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = 6;
        desc.nbuttons = 11;
        desc.nhats = 1;
        desc.vendor_id = 0x045e;
        desc.product_id = 0x028e;
        desc.name = name;
        index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) return;
        char* known = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString("030000005e0400008e02000014010000"));
        if (!known) return;
        char guid[33];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
        // The database's line with the virtual device's GUID and name in front.
        std::string line = known;
        SDL_free(known);
        line = std::string(guid) + "," + name + line.substr(line.find(',', line.find(',') + 1));
        if (SDL_GameControllerAddMapping(line.c_str()) < 0) return;
        joystick = SDL_JoystickOpen(index);
        if (!joystick) return;
        // At rest: the sticks centred, the triggers fully out.
        for (int a = 0; a < 6; ++a) SDL_JoystickSetVirtualAxis(joystick, a, a == 2 || a == 5 ? -32768 : 0);
    }
    ~VirtualPad() {
        if (joystick) {
            SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
            SDL_JoystickClose(joystick);
            for (int i = 0; i < SDL_NumJoysticks(); ++i)
                if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        } else if (index >= 0) {
            SDL_JoystickDetachVirtual(index);
        }
    }
};

}  // namespace

TEST(Sticks, ARecognisedPadIsReadByItsMappingStickBItsRightStick) {
    host::SdlStick stick;
    std::string error;
    ASSERT_TRUE(stick.start(error)) << error;
    SDL_JoystickUpdate();
    if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real joystick is plugged in";
    host::GamePort port;
    auto pad = std::make_unique<VirtualPad>("console-style pad");
    ASSERT_NE(pad->joystick, nullptr) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(pad->index));
    SDL_Joystick* j = pad->joystick;

    stick.update(port, 0);
    EXPECT_EQ(port.x_count(), 250);
    EXPECT_EQ(port.y_count(), 250);
    ASSERT_TRUE(port.plugged(host::GamePort::STICK_B));
    EXPECT_EQ(port.count(2), 250) << "at rest, with the left trigger fully out, stick B is centred";
    EXPECT_EQ(port.count(3), 250);
    EXPECT_EQ(stick.source(), "console-style pad");

    // The right stick moves stick B; the left one stick A.
    SDL_JoystickSetVirtualAxis(j, 3, 32767);
    SDL_JoystickSetVirtualAxis(j, 4, -16384);
    SDL_JoystickSetVirtualAxis(j, 0, -32768);
    SDL_JoystickSetVirtualAxis(j, 1, 16384);
    stick.update(port, 0);
    EXPECT_EQ(port.count(2), 500);
    EXPECT_EQ(port.count(3), 125);
    EXPECT_EQ(port.x_count(), 0);
    EXPECT_EQ(port.y_count(), 375);

    // Triggers, the d-pad, the shoulders and start feed nothing.
    SDL_JoystickSetVirtualAxis(j, 2, 32767);
    SDL_JoystickSetVirtualAxis(j, 5, 32767);
    SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_LEFTUP);
    for (int b : {4, 5, 6, 7, 8}) SDL_JoystickSetVirtualButton(j, b, 1);
    stick.update(port, 0);
    EXPECT_EQ(port.x_count(), 0);
    EXPECT_EQ(port.y_count(), 375);
    EXPECT_EQ(port.count(2), 500);
    EXPECT_EQ(port.count(3), 125);
    EXPECT_EQ(port.buttons(), 0u);
    EXPECT_EQ(port.stick_buttons(host::GamePort::STICK_B), 0u);

    // South and east are buttons 1 and 2, west and north 3 and 4.
    const std::pair<int, unsigned> faces[] = {{0, 1u}, {1, 2u}, {2, 4u}, {3, 8u}};
    for (auto [button, bit] : faces) {
        SDL_JoystickSetVirtualButton(j, button, 1);
        stick.update(port, 0);
        unsigned all = port.buttons() | port.stick_buttons(host::GamePort::STICK_B) << 2;
        EXPECT_EQ(all, bit) << "SDL button " << button;
        SDL_JoystickSetVirtualButton(j, button, 0);
    }

    // A second pad does not take stick B from the first one's right stick.
    int other = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
    ASSERT_GE(other, 0) << SDL_GetError();
    SDL_Joystick* k = SDL_JoystickOpen(other);
    ASSERT_NE(k, nullptr);
    SDL_JoystickSetVirtualAxis(k, 0, -32768);
    stick.update(port, 0);
    EXPECT_EQ(port.count(2), 500);
    EXPECT_EQ(port.count(3), 125);

    // The pad pulled out: the other one, with no second stick, is stick A.
    pad.reset();
    stick.update(port, 0);
    EXPECT_EQ(port.x_count(), 0);
    EXPECT_FALSE(port.plugged(host::GamePort::STICK_B));
    SDL_JoystickID id = SDL_JoystickInstanceID(k);
    SDL_JoystickClose(k);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    stick.update(port, 0);
    EXPECT_FALSE(port.attached()) << "both gone: the port reads 0xFF";
}

// A mapping in the file SDL_GAMECONTROLLERCONFIG_FILE names makes a joystick
// SDL does not know a pad: stick B is then the right stick the mapping
// names.  A pad whose mapping has no sticks (its d-pad on two axes) gives
// stick A centred, with its face buttons, and no stick B.
TEST(Sticks, AMappingFileNamedByTheEnvironmentMakesAJoystickAPad) {
    auto desc_of = [](const char* name, uint16_t product, int naxes) {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = static_cast<Uint16>(naxes);
        desc.nbuttons = 4;
        desc.vendor_id = 0x1234;
        desc.product_id = product;
        desc.name = name;
        return desc;
    };
    SDL_VirtualJoystickDesc twin = desc_of("pad without a mapping", 0x5678, 6);
    SDL_VirtualJoystickDesc flat = desc_of("pad with a d-pad only", 0x5679, 2);
    char twin_guid[33] = "", flat_guid[33] = "";
    {
        host::SdlStick stick;
        std::string error;
        ASSERT_TRUE(stick.start(error)) << error;
        SDL_JoystickUpdate();
        if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real joystick is plugged in";
        for (auto [desc, guid] : {std::pair{&twin, twin_guid}, std::pair{&flat, flat_guid}}) {
            int index = SDL_JoystickAttachVirtualEx(desc);
            ASSERT_GE(index, 0) << SDL_GetError();
            EXPECT_FALSE(SDL_IsGameController(index));
            SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, 33);
            SDL_JoystickDetachVirtual(index);
        }
    }
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) GTEST_SKIP() << "SDL's game controllers stay started elsewhere";
    TempDir dir;
    std::string file = dir.path + "/mappings.txt";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_TRUE(f);
    // Its right stick on axes 4 and 5, the triggers on 2 and 3.
    std::fprintf(f, "%s,pad without a mapping,a:b0,b:b1,x:b2,y:b3,leftx:a0,lefty:a1,lefttrigger:a2,righttrigger:a3,"
                    "rightx:a4,righty:a5,platform:Linux,\n", twin_guid);
    std::fprintf(f, "%s,pad with a d-pad only,a:b1,b:b0,x:b3,y:b2,dpleft:-a0,dpright:+a0,dpup:-a1,dpdown:+a1,"
                    "platform:Linux,\n", flat_guid);
    std::fclose(f);
    setenv("SDL_GAMECONTROLLERCONFIG_FILE", file.c_str(), 1);
    host::SdlStick stick;
    std::string error;
    bool started = stick.start(error);
    unsetenv("SDL_GAMECONTROLLERCONFIG_FILE");
    ASSERT_TRUE(started) << error;
    int index = SDL_JoystickAttachVirtualEx(&twin);
    ASSERT_GE(index, 0) << SDL_GetError();
    EXPECT_TRUE(SDL_IsGameController(index));
    SDL_Joystick* j = SDL_JoystickOpen(index);
    ASSERT_NE(j, nullptr);
    SDL_JoystickSetVirtualAxis(j, 2, -32768);
    SDL_JoystickSetVirtualAxis(j, 3, -32768);
    SDL_JoystickSetVirtualAxis(j, 4, 32767);
    SDL_JoystickSetVirtualButton(j, 3, 1);
    host::GamePort port;
    stick.update(port, 0);
    ASSERT_TRUE(port.plugged(host::GamePort::STICK_B));
    EXPECT_EQ(port.count(2), 500);
    EXPECT_EQ(port.count(3), 250);
    EXPECT_EQ(port.stick_buttons(host::GamePort::STICK_B), 2u) << "y (north) is button 4";
    SDL_JoystickClose(j);
    SDL_JoystickDetachVirtual(index);

    index = SDL_JoystickAttachVirtualEx(&flat);
    ASSERT_GE(index, 0) << SDL_GetError();
    EXPECT_TRUE(SDL_IsGameController(index));
    j = SDL_JoystickOpen(index);
    ASSERT_NE(j, nullptr);
    SDL_JoystickSetVirtualAxis(j, 0, -32768);  // the d-pad held left
    SDL_JoystickSetVirtualButton(j, 1, 1);     // a, the south button
    stick.update(port, 0);
    ASSERT_TRUE(port.attached());
    EXPECT_EQ(port.x_count(), 250) << "the d-pad feeds nothing";
    EXPECT_EQ(port.y_count(), 250);
    EXPECT_EQ(port.buttons(), 1u);
    EXPECT_FALSE(port.plugged(host::GamePort::STICK_B));
    SDL_JoystickClose(j);
    SDL_JoystickDetachVirtual(index);
}
