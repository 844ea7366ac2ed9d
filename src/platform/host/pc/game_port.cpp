#include "platform/host/pc/game_port.h"

namespace host {

void GamePort::set_stick(int x_count, int y_count, unsigned buttons) {
    attached_ = true;
    x_ = x_count < 0 ? 0 : x_count;
    y_ = y_count < 0 ? 0 : y_count;
    buttons_ = buttons & 3;
}

uint8_t GamePort::read() {
    if (!attached_) return 0xFF;
    ++reads_;
    uint8_t value = 0xCC;  // second stick's bits 2, 3, 6 and 7 idle high
    if (left_x_ > 0) {
        value |= 0x01;
        --left_x_;
    }
    if (left_y_ > 0) {
        value |= 0x02;
        --left_y_;
    }
    if (!(buttons_ & 1)) value |= 0x10;
    if (!(buttons_ & 2)) value |= 0x20;
    return value;
}

void GamePort::write() {
    if (!attached_) return;
    reads_ = 0;
    left_x_ = x_ > kMaxCount ? 1 << 30 : x_;
    left_y_ = y_ > kMaxCount ? 1 << 30 : y_;
}

}  // namespace host
