// Fuzzing the choice of a joystick device's axes and buttons for the game
// port (js_port_map): any axis and button maps a device may give (each code
// once, as the kernel's maps have them, the codes that matter drawn often),
// with any driver name, against a model written out from the rules:
// - stick A is the axes coded ABS_X and ABS_Y, wherever they are;
// - stick B is ABS_RX and ABS_RY when both are there, else on a pad (one
//   with BTN_GAMEPAD) ABS_Z and ABS_RZ when both are there, else none, and
//   has_b() says whether there is one;
// - a joystick's buttons are BTN_TRIGGER, BTN_THUMB, BTN_THUMB2, BTN_TOP;
//   a pad's the south, east, west and north face buttons: by their position
//   codes for every driver but xpad and microsoft, which send the printed
//   letters of an A-bottom, B-right, X-left, Y-top pad, and hid-generic,
//   whose first four buttons they are in order;
// - a part the device lacks is -1, and nothing else ever feeds the port.
#include <linux/input-event-codes.h>
#include <stdint.h>

#include <vector>

#include "fuzz_check.h"
#include "platform/host/sticks/stick_jsmap.h"

namespace {

// Axis and button codes with a meaning here, and their neighbours.
const uint8_t kAxisCodes[] = {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_THROTTLE, ABS_RUDDER,
                              ABS_WHEEL, ABS_GAS, ABS_BRAKE, ABS_HAT0X, ABS_HAT0Y, ABS_MISC};
const uint16_t kButtonCodes[] = {BTN_TRIGGER, BTN_THUMB, BTN_THUMB2, BTN_TOP, BTN_TOP2, BTN_PINKIE,
                                 BTN_SOUTH, BTN_EAST, BTN_C, BTN_NORTH, BTN_WEST, BTN_Z, BTN_TL,
                                 BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL, BTN_0, BTN_DPAD_UP,
                                 BTN_TRIGGER_HAPPY1, BTN_JOYSTICK - 1, BTN_GAMEPAD + 15};

// Driver names: the ones the rules name, near misses, none and unknown.
const char* const kDrivers[] = {"xpad",        "microsoft", "hid-generic",   "playstation", "sony",
                                "nintendo",    "",          nullptr,         "xpad ",       "hid-microsoft",
                                "Hid-Generic", "hid",       "hid-generic2", "xpa"};

int index_of(const std::vector<int>& codes, int code) {
    int found = -1;
    for (size_t i = codes.size(); i-- > 0;)
        if (codes[i] == code) found = static_cast<int>(i);
    return found;
}

bool named(const char* driver, const char* name) {
    if (!driver) return false;
    for (;; ++driver, ++name) {
        if (*driver != *name) return false;
        if (!*driver) return true;
    }
}

host::JsPortMap model(const std::vector<int>& axes, const std::vector<int>& buttons, const char* driver) {
    host::JsPortMap m;
    m.axis[0] = index_of(axes, ABS_X);
    m.axis[1] = index_of(axes, ABS_Y);
    bool pad = index_of(buttons, BTN_GAMEPAD) >= 0;
    int rx = index_of(axes, ABS_RX), ry = index_of(axes, ABS_RY);
    int z = index_of(axes, ABS_Z), rz = index_of(axes, ABS_RZ);
    if (rx >= 0 && ry >= 0) {
        m.axis[2] = rx;
        m.axis[3] = ry;
    } else if (pad && z >= 0 && rz >= 0) {
        m.axis[2] = z;
        m.axis[3] = rz;
    }
    // The port's buttons 1 to 4 in the order south, east, west, north.
    int south, east, west, north;
    if (!pad) {
        south = index_of(buttons, BTN_TRIGGER);
        east = index_of(buttons, BTN_THUMB);
        west = index_of(buttons, BTN_THUMB2);
        north = index_of(buttons, BTN_TOP);
    } else if (named(driver, "xpad") || named(driver, "microsoft")) {
        // The printed letters: A at the bottom, B right, X left, Y on top.
        south = index_of(buttons, BTN_A);
        east = index_of(buttons, BTN_B);
        west = index_of(buttons, BTN_X);
        north = index_of(buttons, BTN_Y);
    } else if (named(driver, "hid-generic")) {
        int n = static_cast<int>(buttons.size());
        south = n > 0 ? 0 : -1;
        east = n > 1 ? 1 : -1;
        west = n > 2 ? 2 : -1;
        north = n > 3 ? 3 : -1;
    } else {
        south = index_of(buttons, BTN_SOUTH);
        east = index_of(buttons, BTN_EAST);
        west = index_of(buttons, BTN_WEST);
        north = index_of(buttons, BTN_NORTH);
    }
    m.button[0] = south;
    m.button[1] = east;
    m.button[2] = west;
    m.button[3] = north;
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    const char* driver = kDrivers[in.below(sizeof kDrivers / sizeof kDrivers[0])];
    // Up to the input layer's 64 axes and the joystick API's 255 buttons;
    // a code already taken is left out.
    unsigned naxes = in.below(ABS_CNT + 1), nbuttons = in.u8();
    std::vector<int> axes, buttons;
    for (unsigned i = 0; i < naxes && !in.done(); ++i) {
        uint8_t pick = in.u8();
        int code = pick < 0x80 ? kAxisCodes[pick % (sizeof kAxisCodes)] : pick % ABS_CNT;
        if (index_of(axes, code) < 0) axes.push_back(code);
    }
    for (unsigned i = 0; i < nbuttons && !in.done(); ++i) {
        uint8_t pick = in.u8();
        int code = pick < 0xC0 ? kButtonCodes[pick % (sizeof kButtonCodes / sizeof kButtonCodes[0])]
                               : BTN_MISC + in.u16() % (KEY_MAX - BTN_MISC + 1);
        if (index_of(buttons, code) < 0) buttons.push_back(code);
    }
    std::vector<uint8_t> axis_map(axes.begin(), axes.end());
    std::vector<uint16_t> button_map(buttons.begin(), buttons.end());

    host::JsDeviceMaps device;
    device.axes = axis_map.data();
    device.naxes = static_cast<int>(axis_map.size());
    device.buttons = button_map.data();
    device.nbuttons = static_cast<int>(button_map.size());
    device.driver = driver;
    host::JsPortMap got = js_port_map(device);
    host::JsPortMap want = model(axes, buttons, driver);
    for (int k = 0; k < 4; ++k) {
        CHECK(got.axis[k] == want.axis[k]);
        CHECK(got.button[k] == want.button[k]);
    }
    CHECK(got.has_b() == (want.axis[2] >= 0));
    // Stick B comes whole or not at all.
    CHECK((got.axis[2] >= 0) == (got.axis[3] >= 0));
    return 0;
}
