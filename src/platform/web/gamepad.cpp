#include "platform/web/gamepad.h"

#include <emscripten.h>
#include <math.h>

namespace web {

namespace {

// The first connected pad's axes 0 to 3 and buttons 0 to 3 into axes[0..3]
// and the bits of buttons[0], its number of axes, whether its mapping is
// "standard" and its id; a second connected pad's axes 0 and 1 and buttons
// 0 and 1 into axes[4..5] and buttons[1], and its id (gamepad.js finds
// them).  The result: bit 0 with a first pad, bit 2 with a second pad.
EM_JS(int, pad_read, (double* axes, int* buttons, int* naxes, int* standard, char* name, char* second, int size), {
    const pads = Module.rfPads();
    const put = (text, at) => {
        const bytes = new TextEncoder().encode(text);
        const n = Math.min(bytes.length, size - 1);
        HEAPU8.set(bytes.subarray(0, n), at);
        HEAPU8[at + n] = 0;
    };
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
        put(p.id, first ? name : second);
        if (first) {
            found = 1;
            HEAP32[naxes >> 2] = p.axes.length;
            HEAP32[standard >> 2] = p.mapping === 'standard' ? 1 : 0;
        } else {
            found |= 4;
        }
    }
    return found;
});

// The page's pad line (rfShowPad in the page), and whether a pad is there.
EM_JS(void, show_pad_line, (const char* line, int pad), {
    if (Module.rfShowPad) Module.rfShowPad(UTF8ToString(line), pad !== 0);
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
    pad.found = pad_read(pad.axes, pad.buttons, &pad.axes_count, &pad.standard, pad.name, pad.second_name,
                         static_cast<int>(sizeof pad.name));
    feed(port, pad, (pad.found & 1) == 0 && demo_switched_on(), now_ms);
    show_pad_line(line_.c_str(), pad.found & 1);
}

void Gamepad::feed(host::GamePort& port, const PadReading& pad, bool demo_on, double now_ms) {
    const double* axes = pad.axes;
    const int* buttons = pad.buttons;
    if (pad.found & 1) {
        port.set_stick(pad_axis_to_count(axes[0]), pad_axis_to_count(axes[1]), static_cast<unsigned>(buttons[0] & 3));
        // The standard mapping's right stick (axes 2 and 3, with the west
        // and north buttons 2 and 3); of a pad without it, axes 2 and 3
        // only where it has exactly four, since on others they may be a
        // trigger or anything.
        bool own_b = pad.standard ? pad.axes_count >= 4 : pad.axes_count == 4;
        std::string name = pad.name;
        line_ = "Gamepad: " + name;
        if (pad.standard) line_ += " (standard layout)";
        else if (own_b) line_ += " (layout not known: stick A is its axes 0 and 1, stick B its axes 2 and 3)";
        else line_ += " (layout not known: stick A is its axes 0 and 1)";
        std::string source = name;
        if (own_b) {
            port.set_stick_b(pad_axis_to_count(axes[2]), pad_axis_to_count(axes[3]),
                             static_cast<unsigned>(buttons[0] >> 2));
        } else if (pad.found & 4) {
            port.set_stick_b(pad_axis_to_count(axes[4]), pad_axis_to_count(axes[5]), static_cast<unsigned>(buttons[1]));
            source += std::string(", stick B: ") + pad.second_name;
            line_ += std::string("; stick B: ") + pad.second_name;
        } else {
            port.detach_b();
        }
        port.set_source(source);
    } else if (demo_on) {
        demo_.update(port, static_cast<uint64_t>(now_ms));
        port.set_source("demo stick");
        line_ = kNoPadLine;
    } else {
        port.detach();
        port.set_source("no pad: plug one in, or switch on the demo stick");
        line_ = kNoPadLine;
    }
}

}  // namespace web
