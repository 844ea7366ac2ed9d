/*
 * Makes the reads themselves the clock: a write loads each axis's countdown from its count, and
 * each read spends one from the plugged axes still above zero.
 */
#include "platform/host/pc/game_port.h"

namespace host {

void GamePort::set(int stick, int x_count, int y_count, unsigned buttons) {
    plugged_[stick] = true;
    counts_[2 * stick] = x_count < 0 ? 0 : x_count;
    counts_[2 * stick + 1] = y_count < 0 ? 0 : y_count;
    buttons_[stick] = buttons & 3;
}

uint8_t GamePort::read() {
    if (!attached()) return 0xFF;
    ++reads_;
    uint8_t value = 0;
    for (int axis = 0; axis < 4; ++axis) {
        if (!plugged_[axis / 2]) {
            // Nothing plugged in: the one-shot never drops, fired or not.
            value |= static_cast<uint8_t>(1 << axis);
        } else if (left_[axis] > 0) {
            value |= static_cast<uint8_t>(1 << axis);
            --left_[axis];
        }
    }
    for (int stick = 0; stick < 2; ++stick) {
        // Pull-ups: a button line reads 1 unless a held button grounds it.
        unsigned held = plugged_[stick] ? buttons_[stick] : 0;
        // Stick A's buttons land on bits 4 and 5, stick B's on 6 and 7: 0x10 shifted by 2 is 0x40.
        if (!(held & 1)) value |= static_cast<uint8_t>(0x10 << (2 * stick));
        if (!(held & 2)) value |= static_cast<uint8_t>(0x20 << (2 * stick));
    }
    return value;
}

void GamePort::write() {
    if (!attached()) return;
    reads_ = 0;
    // A count of 768 loads 768; 769 loads 2^30, too many reads to run out within a reading.
    for (int axis = 0; axis < 4; ++axis) left_[axis] = counts_[axis] > kMaxCount ? 1 << 30 : counts_[axis];
}

}  // namespace host
