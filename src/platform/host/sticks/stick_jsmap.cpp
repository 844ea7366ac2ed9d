#include "platform/host/sticks/stick_jsmap.h"

#include <linux/input-event-codes.h>

#include <cstring>

namespace host {

namespace {

// How a driver's codes name a pad's four face buttons.
enum FaceCodes {
    // By position, as the kernel's gamepad documentation asks of every pad
    // driver: BTN_SOUTH, BTN_EAST, BTN_WEST and BTN_NORTH are where the
    // buttons are, whatever is printed on them.
    BY_POSITION,
    // By the letter printed on a pad of the A-bottom, B-right, X-left,
    // Y-top layout: BTN_A, BTN_B, BTN_X and BTN_Y.  BTN_X is BTN_NORTH's
    // code, but on these pads it is the left-hand button.
    BY_LETTER,
    // In the order of the device's own button numbers, which say nothing
    // of where a button is: the first four buttons.
    IN_ORDER,
};

// The drivers whose face buttons do not follow the gamepad documentation's
// positions.  The Xbox-family pads' USB driver (xpad) and the Bluetooth
// driver of the same pads (hid-microsoft, whose report descriptor puts X
// and Y on the codes of BTN_X and BTN_Y) send their printed letters; the
// generic HID driver numbers a pad's buttons in its report's order.  The
// pads of the other console families (hid-playstation and the older
// hid-sony, hid-nintendo) send positions, as does any driver not named.
struct DriverFaces {
    const char* driver;
    FaceCodes faces;
};
const DriverFaces kDriverFaces[] = {
    {"xpad", BY_LETTER},
    {"microsoft", BY_LETTER},
    {"hid-generic", IN_ORDER},
    {"playstation", BY_POSITION},
    {"sony", BY_POSITION},
    {"nintendo", BY_POSITION},
};

FaceCodes faces_of(const char* driver) {
    for (const DriverFaces& d : kDriverFaces)
        if (driver && std::strcmp(driver, d.driver) == 0) return d.faces;
    return BY_POSITION;
}

int axis_coded(const JsDeviceMaps& d, int code) {
    for (int i = 0; i < d.naxes; ++i)
        if (d.axes[i] == code) return i;
    return -1;
}

int button_coded(const JsDeviceMaps& d, int code) {
    for (int i = 0; i < d.nbuttons; ++i)
        if (d.buttons[i] == code) return i;
    return -1;
}

}  // namespace

JsPortMap js_port_map(const JsDeviceMaps& d) {
    JsPortMap map;
    bool pad = button_coded(d, BTN_GAMEPAD) >= 0;
    map.axis[0] = axis_coded(d, ABS_X);
    map.axis[1] = axis_coded(d, ABS_Y);
    int rx = axis_coded(d, ABS_RX), ry = axis_coded(d, ABS_RY);
    int z = axis_coded(d, ABS_Z), rz = axis_coded(d, ABS_RZ);
    if (rx >= 0 && ry >= 0) {
        map.axis[2] = rx;
        map.axis[3] = ry;
    } else if (pad && z >= 0 && rz >= 0) {
        map.axis[2] = z;
        map.axis[3] = rz;
    }
    static const int kJoystick[4] = {BTN_TRIGGER, BTN_THUMB, BTN_THUMB2, BTN_TOP};
    static const int kByPosition[4] = {BTN_SOUTH, BTN_EAST, BTN_WEST, BTN_NORTH};
    static const int kByLetter[4] = {BTN_A, BTN_B, BTN_X, BTN_Y};
    FaceCodes faces = pad ? faces_of(d.driver) : BY_POSITION;
    const int* codes = !pad ? kJoystick : faces == BY_LETTER ? kByLetter : kByPosition;
    for (int k = 0; k < 4; ++k) {
        if (pad && faces == IN_ORDER) map.button[k] = k < d.nbuttons ? k : -1;
        else map.button[k] = button_coded(d, codes[k]);
    }
    return map;
}

JsPortMap js_stream_port_map() {
    JsPortMap map;
    for (int k = 0; k < 4; ++k) map.axis[k] = map.button[k] = k;
    return map;
}

}  // namespace host
