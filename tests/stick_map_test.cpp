// Which axes and buttons of a Linux joystick device feed the game port, for
// the maps real devices give (JSIOCGAXMAP, JSIOCGBTNMAP: the kernel's codes
// in the joystick interface's order, which is the codes' own order), and the
// same pads as SDL's game-controller database maps them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <linux/input-event-codes.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/sticks/stick_jsmap.h"

namespace {

struct Device {
    const char* what;
    const char* driver;
    std::vector<uint8_t> axes;
    std::vector<uint16_t> buttons;
    // Axis numbers for stick A's X and Y and stick B's X and Y, and button
    // numbers for the port's buttons 1 to 4; -1 for none.
    int axis[4];
    int button[4];
    // The pad's GUID in SDL's database (Linux), "" for a device it does
    // not hold.
    const char* sdl_guid;
};

const std::vector<uint16_t> kJoystickButtons = {BTN_TRIGGER, BTN_THUMB,  BTN_THUMB2, BTN_TOP,
                                                BTN_TOP2,    BTN_PINKIE, BTN_BASE,   BTN_BASE2,
                                                BTN_BASE3,   BTN_BASE4,  BTN_BASE5,  BTN_BASE6};

const Device kDevices[] = {
    {"an Xbox 360 pad (xpad): X is the left-hand button and sends BTN_X, which is BTN_NORTH",
     "xpad",
     {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y},
     {BTN_A, BTN_B, BTN_X, BTN_Y, BTN_TL, BTN_TR, BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL, BTN_THUMBR},
     {0, 1, 3, 4},
     {0, 1, 2, 3},
     "030000005e0400008e02000014010000"},
    {"a DualShock 4 (hid-playstation): square sends BTN_WEST, triangle BTN_NORTH",
     "playstation",
     {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y},
     {BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST, BTN_TL, BTN_TR, BTN_TL2, BTN_TR2, BTN_SELECT, BTN_START, BTN_MODE,
      BTN_THUMBL, BTN_THUMBR},
     {0, 1, 3, 4},
     {0, 1, 3, 2},
     "030000004c050000cc09000011810000"},
    {"an Xbox One pad over Bluetooth (hid-microsoft): right stick on Z and RZ, triggers on GAS and BRAKE",
     "microsoft",
     {ABS_X, ABS_Y, ABS_Z, ABS_RZ, ABS_GAS, ABS_BRAKE, ABS_HAT0X, ABS_HAT0Y},
     {BTN_A, BTN_B, BTN_C, BTN_X, BTN_Y, BTN_Z, BTN_TL, BTN_TR, BTN_TL2, BTN_TR2, BTN_SELECT, BTN_START, BTN_MODE,
      BTN_THUMBL, BTN_THUMBR},
     {0, 1, 2, 3},
     {0, 1, 3, 4},
     "050000005e040000fd02000030110000"},
    {"a generic HID pad (hid-generic): right stick on Z and RZ, buttons in the report's order",
     "hid-generic",
     {ABS_X, ABS_Y, ABS_Z, ABS_RZ, ABS_HAT0X, ABS_HAT0Y},
     {BTN_A, BTN_B, BTN_C, BTN_X, BTN_Y, BTN_Z, BTN_TL, BTN_TR, BTN_TL2, BTN_TR2, BTN_SELECT, BTN_START},
     {0, 1, 2, 3},
     {0, 1, 2, 3},
     ""},
    {"a pad of a driver not in the table: the gamepad documentation's positions",
     "",
     {ABS_X, ABS_Y, ABS_RX, ABS_RY},
     {BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST},
     {0, 1, 2, 3},
     {0, 1, 3, 2},
     ""},
    {"a flight stick with a twist rudder on RZ and a throttle slider",
     "hid-generic",
     {ABS_X, ABS_Y, ABS_RZ, ABS_THROTTLE, ABS_HAT0X, ABS_HAT0Y},
     kJoystickButtons,
     {0, 1, -1, -1},
     {0, 1, 2, 3},
     ""},
    {"a flight stick with a throttle lever on Z, a twist on RZ and rudder pedals",
     "hid-generic",
     {ABS_X, ABS_Y, ABS_Z, ABS_RZ, ABS_RUDDER, ABS_HAT0X, ABS_HAT0Y},
     kJoystickButtons,
     {0, 1, -1, -1},
     {0, 1, 2, 3},
     ""},
    {"a wheel with pedals: steering on X, the pedals on Y, Z and RZ",
     "logitech",
     {ABS_X, ABS_Y, ABS_Z, ABS_RZ, ABS_HAT0X, ABS_HAT0Y},
     kJoystickButtons,
     {0, 1, -1, -1},
     {0, 1, 2, 3},
     ""},
    {"a wheel of the simulation controls: steering on X, pedals on GAS and BRAKE",
     "hid-generic",
     {ABS_X, ABS_GAS, ABS_BRAKE},
     {BTN_TRIGGER, BTN_THUMB, BTN_THUMB2, BTN_TOP, BTN_TOP2, BTN_PINKIE},
     {0, -1, -1, -1},
     {0, 1, 2, 3},
     ""},
    {"a plain two-axis, two-button stick behind a game-port adapter",
     "hid-generic",
     {ABS_X, ABS_Y},
     {BTN_TRIGGER, BTN_THUMB},
     {0, 1, -1, -1},
     {0, 1, -1, -1},
     ""},
};

host::JsPortMap map_of(const Device& d) {
    host::JsDeviceMaps maps;
    maps.axes = d.axes.data();
    maps.naxes = static_cast<int>(d.axes.size());
    maps.buttons = d.buttons.data();
    maps.nbuttons = static_cast<int>(d.buttons.size());
    maps.driver = d.driver;
    return js_port_map(maps);
}

// The number after "FIELD:a" or "FIELD:b" in an SDL mapping string; -1 when
// it is not there.
int sdl_bound(const std::string& mapping, const char* field, char kind) {
    std::string key = std::string(",") + field + ":" + kind;
    std::size_t at = mapping.find(key);
    if (at == std::string::npos) return -1;
    return std::atoi(mapping.c_str() + at + key.size());
}

}  // namespace

TEST(StickMap, RealDevicesMapsGiveThePortsSticksAndButtons) {
    for (const Device& d : kDevices) {
        host::JsPortMap map = map_of(d);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(map.axis[k], d.axis[k]) << d.what << ": port axis " << k;
            EXPECT_EQ(map.button[k], d.button[k]) << d.what << ": port button " << k + 1;
        }
        EXPECT_EQ(map.has_b(), d.axis[2] >= 0) << d.what;
    }
}

// The pads SDL's database knows give the same sticks and buttons either way:
// its a, b, x and y (south, east, west, north) and its left and right sticks
// name the same joystick numbers as the map.
TEST(StickMap, PadsGiveTheSameSticksAndButtonsAsSdlsDatabaseGivesThem) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    int compared = 0;
    for (const Device& d : kDevices) {
        if (!*d.sdl_guid) continue;
        char* m = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(d.sdl_guid));
        ASSERT_NE(m, nullptr) << d.what << ": not in SDL's database";
        std::string mapping = m;
        SDL_free(m);
        host::JsPortMap map = map_of(d);
        const char* sticks[4] = {"leftx", "lefty", "rightx", "righty"};
        const char* faces[4] = {"a", "b", "x", "y"};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(map.axis[k], sdl_bound(mapping, sticks[k], 'a')) << d.what << ": " << sticks[k];
            EXPECT_EQ(map.button[k], sdl_bound(mapping, faces[k], 'b')) << d.what << ": " << faces[k];
        }
        ++compared;
    }
    EXPECT_EQ(compared, 3) << "every pad with a GUID was looked up";
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
