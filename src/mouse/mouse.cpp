/*
 * Turns driver calls into plain values: each request goes through mouse_service, and the answers
 * are read from the register block it fills. mouse_init must run first, because the other public
 * routines return at once while mouse_present is 0. The pointer mode and the limits are remembered
 * here, so queries for them are answered without a driver call.
 */
#include "mouse/mouse.h"

#include "platform/codes.h"
#include "platform/platform.h"

int16_t mouse_present = 0;
int16_t mouse_cursor_state = 0;
int16_t mouse_bounds[4] = {0, 0, 639, 199};

static void mouse_service(uint16_t ax, uint16_t cx, uint16_t dx, MouseRegs* out) {
    out->ax = ax;
    out->bx = 0;
    out->cx = cx;
    out->dx = dx;
    mouse_call(out);
}

int16_t mouse_init(void) {
    MouseRegs r;
    mouse_service(MOUSE_RESET, 0, 0, &r);
    if (r.ax == 0) {
        mouse_present = 0;
        return 0;
    }
    if (r.ax == MOUSE_INSTALLED) {
        mouse_present = 1;
        return 1;
    }
    // Any other answer gives 2 and leaves mouse_present as it was.
    return 2;
}

int16_t mouse_cursor(int16_t mode) {
    if (!mouse_present) return 0;
    if (mode == 2) return mouse_cursor_state;
    // The driver counts hide calls, so two hides would need two shows to undo; a repeated mode
    // therefore stops here.
    if (mode == mouse_cursor_state) return 1;
    MouseRegs r;
    mouse_service(mode == 1 ? MOUSE_SHOW : MOUSE_HIDE, 0, 0, &r);
    mouse_cursor_state = mode;
    return 1;
}

int16_t mouse_move(int16_t x, int16_t y) {
    if (!mouse_present) return 0;
    MouseRegs r;
    mouse_service(MOUSE_SET_POSITION, static_cast<uint16_t>(x), static_cast<uint16_t>(y), &r);
    return 1;
}

// Without a mouse the outputs stay untouched, so callers that test them must set them first, as
// notice_show does.
int16_t mouse_read(int16_t* x, int16_t* y, int16_t* buttons) {
    if (!mouse_present) return 0;
    MouseRegs r;
    mouse_service(MOUSE_STATUS, 0, 0, &r);
    *buttons = static_cast<int16_t>(r.bx);
    *x = static_cast<int16_t>(r.cx);
    *y = static_cast<int16_t>(r.dx);
    return 1;
}

int16_t mouse_limit(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    if (!mouse_present) return 0;
    // Swapped edges are put in order before they are stored or sent: 639, 0 becomes 0, 639.
    if (right < left) {
        int16_t t = left;
        left = right;
        right = t;
    }
    if (bottom < top) {
        int16_t t = top;
        top = bottom;
        bottom = t;
    }
    mouse_bounds[0] = left;
    mouse_bounds[1] = top;
    mouse_bounds[2] = right;
    mouse_bounds[3] = bottom;
    MouseRegs r;
    mouse_service(MOUSE_X_RANGE, static_cast<uint16_t>(left), static_cast<uint16_t>(right), &r);
    mouse_service(MOUSE_Y_RANGE, static_cast<uint16_t>(top), static_cast<uint16_t>(bottom), &r);
    return 1;
}

int16_t mouse_get_limit(int16_t* left, int16_t* top, int16_t* right, int16_t* bottom) {
    if (!mouse_present) return 0;
    *left = mouse_bounds[0];
    *top = mouse_bounds[1];
    *right = mouse_bounds[2];
    *bottom = mouse_bounds[3];
    return 1;
}

void mouse_wait_release(void) {
    // Without this check mouse_read would leave buttons unset and the loop would test it.
    if (!mouse_present) return;
    int16_t x, y, buttons;
    do {
        mouse_read(&x, &y, &buttons);
    } while (buttons != 0);
}
