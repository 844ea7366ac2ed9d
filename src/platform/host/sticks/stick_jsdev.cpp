#include "platform/host/sticks/stick_jsdev.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

namespace {
constexpr unsigned char kButton = 0x01, kAxis = 0x02, kInit = 0x80;
}

int axis_to_count(int v) {
    if (v < -32767) v = -32767;
    if (v > 32767) v = 32767;
    return 250 + v * 250 / 32767;
}

JsdevStick::~JsdevStick() {
    if (fd_ >= 0) ::close(fd_);
}

bool JsdevStick::open(const std::string& path, std::string& error) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // A FIFO is opened for writing too, so that it never reads as ended when
    // whoever feeds it closes its end, and the open does not wait for one.
    int mode = S_ISFIFO(st.st_mode) ? O_RDWR : O_RDONLY;
    fd_ = ::open(path.c_str(), mode | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    pollable_ = !S_ISREG(st.st_mode);
    return true;
}

void JsdevStick::take(const unsigned char r[8]) {
    int value = static_cast<int16_t>(r[4] | r[5] << 8);
    unsigned char type = r[6] & ~kInit, number = r[7];
    if (type == kAxis) {
        if (number == 0) x_ = axis_to_count(value);
        if (number == 1) y_ = axis_to_count(value);
    } else if (type == kButton && number < 2) {
        unsigned bit = 1u << number;
        buttons_ = value ? (buttons_ | bit) : (buttons_ & ~bit);
    }
}

void JsdevStick::update(GamePort& port, uint64_t) {
    while (fd_ >= 0 && !gone_) {
        unsigned char buf[512];
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        if (n < 0) {  // unplugged (ENODEV) or unreadable
            gone_ = true;
            break;
        }
        if (n == 0) break;  // a plain file at its end for now
        for (ssize_t i = 0; i < n; ++i) {
            partial_[have_++] = buf[i];
            if (have_ == 8) {
                take(partial_);
                have_ = 0;
            }
        }
    }
    if (gone_ || fd_ < 0) port.detach();
    else port.set_stick(x_, y_, buttons_);
}

}  // namespace host
