// The BIOS keyboard buffer of the emulated PC: a queue of key codes (scan code
// in the high byte, character in the low byte).  Like the BIOS ring it holds
// 15 keys; a key that arrives when it is full is lost.
#ifndef HOST_KEYBOARD_H
#define HOST_KEYBOARD_H

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/codes.h"
#include "platform/common/keymap.h"

namespace host {

class Keyboard {
public:
    static constexpr std::size_t kCapacity = 15;

    // False when the buffer was full and the key was dropped.
    bool push(uint16_t code);
    // The first waiting code, or 0 when the buffer is empty.
    uint16_t peek() const { return keys_.empty() ? 0 : keys_.front(); }
    uint16_t pop();
    bool empty() const { return keys_.empty(); }
    std::size_t size() const { return keys_.size(); }
    void clear() { keys_.clear(); }

private:
    std::deque<uint16_t> keys_;
};

}  // namespace host

#endif
