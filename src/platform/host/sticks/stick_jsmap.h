// Which of a Linux joystick device's axes and buttons feed the game port,
// taken from what each one is (the kernel's axis and button maps), not from
// its number.
//
// Axes.  Stick A is the axes coded ABS_X and ABS_Y.  Stick B is ABS_RX and
// ABS_RY where the device has both: the right stick of a pad by the kernel's
// gamepad documentation, whose ABS_Z and ABS_RZ are then its triggers.  A pad
// (a device that reports BTN_GAMEPAD, which that documentation names as the
// mark of one) with ABS_Z and ABS_RZ but no ABS_RX/ABS_RY carries its right
// stick there, as the generic HID driver gives the HID usages Z and Rz.  On
// anything else ABS_Z and ABS_RZ are a throttle and a twist rudder (flight
// sticks) or pedals (wheels) and feed nothing, so such a device has no stick
// B.  Hats, ABS_THROTTLE, ABS_RUDDER, ABS_WHEEL, ABS_GAS, ABS_BRAKE and the
// rest never feed the port.  An axis the device lacks stays centred.
//
// Buttons 1 to 4.  On a pad: the south, east, west and north face buttons,
// the order in which SDL's game-controller interface numbers them, so that
// a pad gives the same buttons through either.  The kernel codes BTN_NORTH
// and BTN_X are one code, as are BTN_WEST and BTN_Y, and drivers differ in
// what they mean by them; the table in stick_jsmap.cpp says, per driver,
// which code each face button sends.  On a joystick (no BTN_GAMEPAD):
// BTN_TRIGGER, BTN_THUMB, BTN_THUMB2 and BTN_TOP.
//
// A file or FIFO of records has no maps: its axes 0 to 3 and buttons 0 to 3
// are the port's, in that order (js_stream_port_map).
#ifndef HOST_STICK_JSMAP_H
#define HOST_STICK_JSMAP_H

#include <cstdint>

namespace host {

struct JsDeviceMaps {
    const uint8_t* axes = nullptr;     // JSIOCGAXMAP: the ABS_ code of each axis number
    int naxes = 0;
    const uint16_t* buttons = nullptr; // JSIOCGBTNMAP: the key code of each button number
    int nbuttons = 0;
    // The name of the kernel driver bound to the device (its parent's
    // driver in sysfs: "xpad", "playstation", "hid-generic"), "" unknown.
    const char* driver = "";
};

// The axis number that feeds stick A's X and Y and stick B's X and Y, and
// the button number behind the port's buttons 1 to 4; -1 for none.
struct JsPortMap {
    int axis[4] = {-1, -1, -1, -1};
    int button[4] = {-1, -1, -1, -1};
    // Stick B is plugged in: both its axes come from the device.
    bool has_b() const { return axis[2] >= 0 && axis[3] >= 0; }
};

JsPortMap js_port_map(const JsDeviceMaps& device);
// A stream without maps: axes 0 to 3 and buttons 0 to 3.
JsPortMap js_stream_port_map();

}  // namespace host

#endif
