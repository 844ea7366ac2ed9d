#include "platform/web/gamepad.h"

#include <emscripten.h>
#include <math.h>

namespace web {

namespace {

// The first connected pad's axes 0 and 1 and buttons 0 and 1; 0 when there
// is none.  The page's status line names the pad (rfShowPad in the page).
EM_JS(int, pad_read, (double* axes, int* buttons), {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (let i = 0; i < pads.length; ++i) {
        const p = pads[i];
        if (!p || !p.connected) continue;
        HEAPF64[axes >> 3] = Number(p.axes[0]) || 0;
        HEAPF64[(axes >> 3) + 1] = Number(p.axes[1]) || 0;
        let b = 0;
        if (p.buttons[0] && p.buttons[0].pressed) b |= 1;
        if (p.buttons[1] && p.buttons[1].pressed) b |= 2;
        HEAP32[buttons >> 2] = b;
        if (Module.rfShowPad) Module.rfShowPad(String(p.id));
        return 1;
    }
    if (Module.rfShowPad) Module.rfShowPad(null);
    return 0;
});

EM_JS(int, demo_switched_on, (), {
    const s = document.getElementById('demo-stick');
    return s && s.checked ? 1 : 0;
});

}  // namespace

int pad_axis_to_count(double v) {
    if (isnan(v)) v = 0;
    if (v < -1) v = -1;
    if (v > 1) v = 1;
    return 250 + static_cast<int>(trunc(v * 250));
}

void Gamepad::update(host::GamePort& port, double now_ms) {
    double axes[2] = {0, 0};
    int buttons = 0;
    if (pad_read(axes, &buttons)) {
        port.set_stick(pad_axis_to_count(axes[0]), pad_axis_to_count(axes[1]), static_cast<unsigned>(buttons));
    } else if (demo_switched_on()) {
        demo_.update(port, static_cast<uint64_t>(now_ms));
    } else {
        port.detach();
    }
}

}  // namespace web
