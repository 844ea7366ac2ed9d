#include "platform/host/sticks/stick_jsdev.h"

#include <fcntl.h>
#include <linux/joystick.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace host {

namespace {
constexpr unsigned char kButton = 0x01, kAxis = 0x02, kInit = 0x80;
constexpr unsigned char kAxes = 64;      // the input layer's ABS_CNT
constexpr unsigned kInputMajor = 13;     // /dev/input/js*

// The name of the driver behind joystick device `rdev`, from sysfs: the
// character device's input device, and that device's parent (a USB
// interface or a HID device), whose driver link names it.  "" when it
// cannot be told.
std::string driver_of(dev_t rdev) {
    std::string link = "/sys/dev/char/" + std::to_string(major(rdev)) + ":" + std::to_string(minor(rdev)) +
                       "/device/device/driver";
    char target[PATH_MAX];
    ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) return "";
    target[n] = 0;
    const char* slash = std::strrchr(target, '/');
    return slash ? slash + 1 : target;
}
}

int axis_to_count(int v) {
    if (v < -32767) v = -32767;
    if (v > 32767) v = 32767;
    return 250 + v * 250 / 32767;
}

JsdevStick::~JsdevStick() { drop(); }

void JsdevStick::drop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool JsdevStick::open(const std::string& path, std::string& error) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Only a joystick device (the input major, confirmed by its version
    // ioctl), a FIFO or a plain file.  Nothing is opened before that is
    // known, and no open waits: a FIFO is opened for reading alone, which
    // O_NONBLOCK lets through without a writer.
    const std::string refused = path + ": not a joystick device, a FIFO or a file of js_event records";
    if (S_ISFIFO(st.st_mode)) kind_ = FIFO;
    else if (S_ISREG(st.st_mode)) kind_ = PLAIN;
    else if (S_ISCHR(st.st_mode) && major(st.st_rdev) == kInputMajor) kind_ = DEVICE;
    else {
        error = refused;
        return false;
    }
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    uint32_t version = 0;
    if (kind_ == DEVICE && ioctl(fd_, JSIOCGVERSION, &version) != 0) {
        drop();
        error = refused;
        return false;
    }
    path_ = path;
    if (kind_ == DEVICE) read_maps(st.st_rdev);
    else use_map(js_stream_port_map());
    return true;
}

void JsdevStick::read_maps(dev_t rdev) {
    uint8_t naxes = 0, nbuttons = 0;
    uint8_t axmap[ABS_CNT] = {};
    uint16_t btnmap[KEY_MAX - BTN_MISC + 1] = {};
    char name[128] = {};
    if (ioctl(fd_, JSIOCGNAME(sizeof name - 1), name) > 0) name_ = name;
    // A device that does not give its maps is taken as a stream is.
    if (ioctl(fd_, JSIOCGAXES, &naxes) < 0 || ioctl(fd_, JSIOCGBUTTONS, &nbuttons) < 0 ||
        ioctl(fd_, JSIOCGAXMAP, axmap) < 0 || ioctl(fd_, JSIOCGBTNMAP, btnmap) < 0) {
        use_map(js_stream_port_map());
        return;
    }
    maps_read_ = true;
    std::string driver = driver_of(rdev);
    JsDeviceMaps device;
    device.axes = axmap;
    device.naxes = naxes < ABS_CNT ? naxes : ABS_CNT;
    device.buttons = btnmap;
    device.nbuttons = nbuttons;
    device.driver = driver.c_str();
    use_map(js_port_map(device));
}

void JsdevStick::use_map(const JsPortMap& map) {
    map_ = map;
    std::memset(axis_role_, -1, sizeof axis_role_);
    std::memset(button_role_, -1, sizeof button_role_);
    for (int k = 0; k < 4; ++k) {
        if (map.axis[k] >= 0 && map.axis[k] < 256) axis_role_[map.axis[k]] = static_cast<int8_t>(k);
        if (map.button[k] >= 0 && map.button[k] < 256) button_role_[map.button[k]] = static_cast<int8_t>(k);
    }
    // A device's stick B is there from the start when its maps have one; a
    // stream's from the first record that names it.
    b_seen_ = maps_read_ && map.has_b();
}

bool JsdevStick::plausible(const unsigned char r[8]) {
    unsigned char type = r[6] & ~kInit;
    int value = static_cast<int16_t>(r[4] | r[5] << 8);
    if (type == kButton) return value == 0 || value == 1;
    return type == kAxis && r[7] < kAxes;
}

void JsdevStick::take(const unsigned char r[8]) {
    int value = static_cast<int16_t>(r[4] | r[5] << 8);
    unsigned char type = r[6] & ~kInit, number = r[7];
    int role = type == kAxis ? axis_role_[number] : type == kButton ? button_role_[number] : -1;
    if (role < 0) return;
    if (type == kAxis) {
        // Roles 2 and 3 are the second stick's X and Y.
        int& axis = role == 0 ? x_ : role == 1 ? y_ : role == 2 ? b_x_ : b_y_;
        axis = axis_to_count(value);
    } else {
        unsigned bit = 1u << role;
        buttons_ = value ? (buttons_ | bit) : (buttons_ & ~bit);
    }
    if (role >= 2 && !maps_read_) b_seen_ = true;
}

void JsdevStick::feed(const unsigned char* bytes, std::size_t count) {
    // pending_ holds up to two records' worth.  In step, a record counts as
    // soon as it is whole.  After skipped bytes a record counts only when the
    // eight bytes after it can be a record too, or when the stream pauses
    // before they come: then what is there is judged on its own.
    std::size_t at = 0;
    for (;;) {
        while (have_ < 16 && at < count) pending_[have_++] = bytes[at++];
        if (have_ < 8) return;
        bool next_known = have_ == 16;
        if (plausible(pending_) && (!lost_ || !next_known || plausible(pending_ + 8))) {
            take(pending_);
            lost_ = false;
            have_ -= 8;
            std::memmove(pending_, pending_ + 8, static_cast<std::size_t>(have_));
        } else {
            lost_ = true;
            have_ -= 1;
            std::memmove(pending_, pending_ + 1, static_cast<std::size_t>(have_));
        }
    }
}

void JsdevStick::writer_gone() {
    have_ = 0;
    lost_ = false;
    drop();
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

bool JsdevStick::emptied() {
    struct stat st;
    if (::fstat(fd_, &st) != 0 || static_cast<uint64_t>(st.st_size) >= offset_) return false;
    if (::lseek(fd_, 0, SEEK_SET) != 0) return false;
    offset_ = 0;
    have_ = 0;
    lost_ = false;
    return true;
}

void JsdevStick::update(GamePort& port, uint64_t) {
    std::size_t taken = 0;
    while (fd_ >= 0 && !gone_ && taken < kReadBound) {
        unsigned char buf[512];
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        if (n > 0) {
            feed(buf, static_cast<std::size_t>(n));
            taken += static_cast<std::size_t>(n);
            offset_ += static_cast<uint64_t>(n);
            // A device or a FIFO that gave less than asked for has no more
            // for now: the next wait says when it has.
            if (kind_ != PLAIN && static_cast<std::size_t>(n) < sizeof buf) break;
            continue;
        }
        if (n < 0 || kind_ == DEVICE) {  // unplugged (ENODEV) or unreadable
            gone_ = true;
            drop();
            break;
        }
        // The end: a plain file for now, a FIFO until another writer comes.
        // A FIFO with no writer yet also reads as its end, but without the
        // hang-up that a writer leaves behind.
        if (kind_ == FIFO) {
            struct pollfd p = {fd_, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP)) writer_gone();
        } else if (emptied()) {
            continue;
        }
        break;
    }
    if (gone_ || fd_ < 0) {
        port.detach();
        return;
    }
    port.set_stick(x_, y_, buttons_ & 3);
    if (b_seen_) port.set_stick_b(b_x_, b_y_, buttons_ >> 2);
    else port.detach_b();
}

std::string JsdevStick::source() const {
    if (kind_ == DEVICE) return (name_.empty() ? path_ : name_) + (gone_ ? ", unplugged" : "");
    std::size_t slash = path_.find_last_of('/');
    return "js_event file " + (slash == std::string::npos ? path_ : path_.substr(slash + 1));
}

}  // namespace host
