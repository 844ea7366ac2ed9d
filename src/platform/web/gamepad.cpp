#include "platform/web/gamepad.h"

#include <emscripten.h>
#include <math.h>

namespace web {

namespace {

// The first connected pad's axes 0 to 3 and buttons 0 to 3 into axes[0..3]
// and the bits of buttons[0], and a second connected pad's axes 0 and 1 and
// buttons 0 and 1 into axes[4..5] and buttons[1] (gamepad.js finds them).
// The result: bit 0 with a first pad, bit 1 when it has axes 2 and 3, bit 2
// with a second pad.  The page's status line names the first pad
// (rfShowPad in the page).
EM_JS(int, pad_read, (double* axes, int* buttons), {
    const pads = Module.rfPads();
    if (Module.rfShowPad) Module.rfShowPad(pads.length ? pads[0].id : null);
    let found = 0;
    for (let i = 0; i < pads.length && i < 2; ++i) {
        const p = pads[i];
        const first = i === 0;
        const at = first ? 0 : 4;
        const n = first ? 4 : 2;
        let b = 0;
        for (let k = 0; k < n; ++k) {
            HEAPF64[(axes >> 3) + at + k] = Number(p.axes[k]) || 0;
            if (p.buttons[k] && p.buttons[k].pressed) b |= 1 << k;
        }
        HEAP32[(buttons >> 2) + (first ? 0 : 1)] = b;
        if (first) {
            found = 1;
            if (p.axes.length >= 4) found |= 2;
        } else {
            found |= 4;
        }
    }
    return found;
});

EM_JS(int, demo_switched_on, (), {
    const s = document.getElementById('demo-stick');
    return s && s.checked ? 1 : 0;
});

EM_JS(void, pads_rest, (), { Module.rfPadsRest(); });

}  // namespace

void Gamepad::rest() { pads_rest(); }

int pad_axis_to_count(double v) {
    if (isnan(v)) v = 0;
    if (v < -1) v = -1;
    if (v > 1) v = 1;
    return 250 + static_cast<int>(trunc(v * 250));
}

void Gamepad::update(host::GamePort& port, double now_ms) {
    PadReading pad;
    pad.found = pad_read(pad.axes, pad.buttons);
    feed(port, pad, (pad.found & 1) == 0 && demo_switched_on(), now_ms);
}

void Gamepad::feed(host::GamePort& port, const PadReading& pad, bool demo_on, double now_ms) {
    const double* axes = pad.axes;
    const int* buttons = pad.buttons;
    if (pad.found & 1) {
        port.set_stick(pad_axis_to_count(axes[0]), pad_axis_to_count(axes[1]), static_cast<unsigned>(buttons[0] & 3));
        if (pad.found & 4) {
            port.set_stick_b(pad_axis_to_count(axes[4]), pad_axis_to_count(axes[5]), static_cast<unsigned>(buttons[1]));
        } else if (pad.found & 2) {
            port.set_stick_b(pad_axis_to_count(axes[2]), pad_axis_to_count(axes[3]),
                             static_cast<unsigned>(buttons[0] >> 2));
        } else {
            port.detach_b();
        }
    } else if (demo_on) {
        demo_.update(port, static_cast<uint64_t>(now_ms));
    } else {
        port.detach();
    }
}

}  // namespace web
