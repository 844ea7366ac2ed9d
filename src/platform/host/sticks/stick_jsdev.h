// A Linux joystick device, or any file or FIFO that carries the kernel
// joystick API's 8-byte js_event records (time, value, type, number; INIT
// events included), followed as its events come.
#ifndef HOST_STICK_JSDEV_H
#define HOST_STICK_JSDEV_H

#include <string>

#include "platform/host/sticks/stick.h"

namespace host {

class JsdevStick : public Stick {
public:
    ~JsdevStick() override;
    // False, with the reason, when the path cannot be opened.
    bool open(const std::string& path, std::string& error);
    int wait_fd() const override { return pollable_ ? fd_ : -1; }
    void update(GamePort& port, uint64_t now_ms) override;

    // One record taken in (also what tests feed).
    void take(const unsigned char record[8]);
    int x() const { return x_; }
    int y() const { return y_; }
    unsigned buttons() const { return buttons_; }
    bool gone() const { return gone_; }

private:
    int fd_ = -1;
    bool pollable_ = false;  // a device or FIFO (a plain file is read as it grows)
    bool gone_ = false;      // the device went away: the port reads 0xFF
    unsigned char partial_[8];
    int have_ = 0;
    int x_ = 250, y_ = 250;
    unsigned buttons_ = 0;
};

}  // namespace host

#endif
