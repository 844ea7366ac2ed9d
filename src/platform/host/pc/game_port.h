// The game port of the emulated PC at I/O port 0x201, with one stick on it.
// A write fires the one-shots; from then on bits 0 and 1 read 1 for exactly as
// many reads as the stick's X and Y counts, then 0.  Bits 4 and 5 read 0 while
// buttons 1 and 2 are held; bits 2, 3, 6 and 7 (no second stick) read 1.
// With no stick attached every read gives 0xFF.
#ifndef HOST_GAME_PORT_H
#define HOST_GAME_PORT_H

#include <cstdint>

#include "platform/codes.h"

namespace host {

class GamePort {
public:
    static constexpr uint16_t kPort = GAME_PORT;
    // A count at least this large never drops within a reading: an axis
    // with nothing connected.
    static constexpr int kMaxCount = 768;

    // Whatever feeds the machine sets the stick: counts 0 to 768 (more is
    // taken as "never drops") and the buttons, bit 0 for 1 and bit 1 for 2.
    void set_stick(int x_count, int y_count, unsigned buttons);
    void detach() { attached_ = false; }

    bool attached() const { return attached_; }
    int x_count() const { return x_; }
    int y_count() const { return y_; }
    unsigned buttons() const { return buttons_; }

    uint8_t read();
    void write();
    // Reads since the last write: what a reading cost the machine.
    unsigned reads_since_fire() const { return reads_; }

private:
    bool attached_ = false;
    int x_ = 250, y_ = 250;
    unsigned buttons_ = 0;
    int left_x_ = 0, left_y_ = 0;
    unsigned reads_ = 0;
};

}  // namespace host

#endif
