// The BIOS keyboard buffer of the emulated PC: a queue of key codes (scan code
// in the high byte, character in the low byte).  Like the BIOS ring it holds
// 15 keys; a key that arrives when it is full is lost.
#ifndef HOST_KEYBOARD_H
#define HOST_KEYBOARD_H

#include <cstddef>
#include <cstdint>
#include <deque>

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

// Key codes of the US layout.
enum : uint16_t {
    KEY_ENTER = 0x1C0D,
    KEY_ESC = 0x011B,
    KEY_BACKSPACE = 0x0E08,
    KEY_TAB = 0x0F09,
    KEY_UP = 0x4800,
    KEY_DOWN = 0x5000,
    KEY_LEFT = 0x4B00,
    KEY_RIGHT = 0x4D00,
    KEY_HOME = 0x4700,
    KEY_END = 0x4F00,
    KEY_PGUP = 0x4900,
    KEY_PGDN = 0x5100,
    KEY_INS = 0x5200,
    KEY_DEL = 0x5300,
    KEY_F1 = 0x3B00,
};

// The key code that typing an ASCII character (1 to 127) gives on the US
// layout: the scan code of its key and the character.  Control characters
// give Ctrl with their letter's key.  Characters above 127 (code page 437
// characters that come from elsewhere than a key) carry scan code 0.
uint16_t key_for_char(uint8_t character);
// The scan code of the key that carries a letter (a-z, either case), 0 for
// anything else; Alt+letter is this scan code with character 0.
uint8_t scan_for_letter(uint8_t letter);

}  // namespace host

#endif
