// The game port of the emulated PC at I/O port 0x201, with up to two sticks
// on it.  A write fires the four one-shots; from then on bits 0 to 3 (stick
// A's X and Y, stick B's X and Y) read 1 for exactly as many reads as their
// counts, then 0.  Bits 4 to 7 read 0 while buttons 1 to 4 are held (1 and 2
// on stick A, 3 and 4 on stick B).  A stick that is not plugged in leaves its
// axis bits at 1 for ever and its button bits at 1, as a real port does.
// With no stick attached at all every read gives 0xFF.
#ifndef HOST_GAME_PORT_H
#define HOST_GAME_PORT_H

#include <cstdint>
#include <string>

#include "platform/codes.h"

namespace host {

// What a port without a pad follows, in words.
inline constexpr char kNoPadText[] = "no pad: plug one in, or start with RF_JOYSTICK=demo";

class GamePort {
public:
    static constexpr uint16_t kPort = GAME_PORT;
    // A count at least this large never drops within a reading: an axis
    // with nothing connected.
    static constexpr int kMaxCount = 768;
    enum { STICK_A = 0, STICK_B = 1 };

    // Whatever feeds the machine sets the sticks: counts 0 to 768 (more is
    // taken as "never drops") and the stick's two buttons, bit 0 for its
    // first and bit 1 for its second.  set_stick is stick A.
    void set_stick(int x_count, int y_count, unsigned buttons) { set(STICK_A, x_count, y_count, buttons); }
    void set_stick_b(int x_count, int y_count, unsigned buttons) { set(STICK_B, x_count, y_count, buttons); }
    void set(int stick, int x_count, int y_count, unsigned buttons);
    // Stick B pulled out; stick A stays.
    void detach_b() { plugged_[STICK_B] = false; }
    // Both sticks pulled out: the port reads 0xFF.
    void detach() { plugged_[STICK_A] = plugged_[STICK_B] = false; }

    bool attached() const { return plugged_[STICK_A] || plugged_[STICK_B]; }
    bool plugged(int stick) const { return plugged_[stick]; }
    // Stick A's counts and buttons.
    int x_count() const { return counts_[0]; }
    int y_count() const { return counts_[1]; }
    unsigned buttons() const { return buttons_[STICK_A]; }
    // Axis 0 to 3 and the stick's buttons, as set.
    int count(int axis) const { return counts_[axis]; }
    unsigned stick_buttons(int stick) const { return buttons_[stick]; }

    // What feeds the port, in words (pc_stick_source gives it): set by
    // whatever sets the sticks.
    void set_source(const std::string& text) { source_ = text; }
    const std::string& source() const { return source_; }

    uint8_t read();
    void write();
    // Reads since the last write: what a reading cost the machine.
    unsigned reads_since_fire() const { return reads_; }

private:
    bool plugged_[2] = {false, false};
    int counts_[4] = {250, 250, 250, 250};
    unsigned buttons_[2] = {0, 0};
    int left_[4] = {0, 0, 0, 0};
    unsigned reads_ = 0;
    std::string source_ = kNoPadText;
};

}  // namespace host

#endif
