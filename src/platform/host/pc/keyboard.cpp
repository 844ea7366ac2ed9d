/*
 * Queues key codes first in, first out, turning away the newest when full.
 */
#include "platform/host/pc/keyboard.h"

namespace host {

bool Keyboard::push(uint16_t code) {
    if (keys_.size() >= kCapacity) return false;
    keys_.push_back(code);
    return true;
}

uint16_t Keyboard::pop() {
    if (keys_.empty()) return 0;
    uint16_t code = keys_.front();
    keys_.pop_front();
    return code;
}

}  // namespace host
