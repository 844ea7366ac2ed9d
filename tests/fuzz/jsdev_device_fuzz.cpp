// Fuzzing the joystick device side of the js_event reader: a file of records
// that answers as a Linux joystick device does, with whatever name, axis and
// button maps and driver link the input gives, and ioctls that fail where it
// says.  No /dev/input device can be made on a build machine, so this program
// answers for one: stat() gives the file the input major, ioctl() on it
// answers the joystick interface's requests, readlink() of its sysfs driver
// link gives the driver.  Everything else goes to the C library.
//
// Checked, for every input:
// - it opens exactly when the version request is answered, and is otherwise
//   refused with the reader's words;
// - its name is what the name request gave (the device's path without one),
//   and ", unplugged" is added once its records run out;
// - the port's axes and buttons come from js_port_map of the maps given and
//   of the driver the link's last part names, or from the stream's order
//   when any map request fails; stick B is there from the start exactly
//   when the maps give one;
// - records in step end in the state the map says, the port shows it after
//   each update, and the end of the records leaves the port empty.
//
// The suite's headers come first: the kernel's input codes are macros that
// would spell over the BIOS key names.
#include "fuzz_check.h"
#include "platform/host/pc/game_port.h"
#include "platform/host/sticks/stick_jsdev.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// What the device answers, set for each input.
struct Device {
    std::string path;
    dev_t file_dev = 0;
    ino_t file_ino = 0;
    unsigned minor_number = 0;
    bool version_fails = false, name_fails = false, axes_fail = false, buttons_fail = false;
    bool axmap_fails = false, btnmap_fails = false;
    int link_mode = 0;  // 0 none, 1 ".../drivers/NAME", 2 "NAME" alone, 3 "dir/" (empty last part)
    std::string name;   // what the name request copies, NULs and all
    std::string driver;
    uint8_t naxes = 0, nbuttons = 0;
    uint8_t axmap[ABS_CNT] = {};
    uint16_t btnmap[KEY_MAX - BTN_MISC + 1] = {};
} device;

bool is_device_path(const char* path) { return path != nullptr && !device.path.empty() && device.path == path; }

bool is_device_fd(int fd) {
    struct stat st;
    return fd >= 0 && fstat(fd, &st) == 0 && st.st_dev == device.file_dev && st.st_ino == device.file_ino;
}

std::string link_path() {
    return "/sys/dev/char/13:" + std::to_string(device.minor_number) + "/device/device/driver";
}

}  // namespace

extern "C" {

int stat(const char* path, struct stat* st) {
    static int (*real)(const char*, struct stat*);
    if (!real) real = reinterpret_cast<int (*)(const char*, struct stat*)>(dlsym(RTLD_NEXT, "stat"));
    int r = real(path, st);
    if (r == 0 && is_device_path(path)) {
        st->st_mode = (st->st_mode & ~S_IFMT) | S_IFCHR;
        st->st_rdev = makedev(13, device.minor_number);
    }
    return r;
}

ssize_t readlink(const char* path, char* buf, size_t size) {
    static ssize_t (*real)(const char*, char*, size_t);
    if (!real) real = reinterpret_cast<ssize_t (*)(const char*, char*, size_t)>(dlsym(RTLD_NEXT, "readlink"));
    if (path != link_path()) return real(path, buf, size);
    std::string target = device.link_mode == 1   ? "../../../../bus/usb/drivers/" + device.driver
                         : device.link_mode == 2 ? device.driver
                                                 : "../../drivers/";
    if (device.link_mode == 0 || target.empty()) {
        errno = ENOENT;
        return -1;
    }
    size_t n = target.size() < size ? target.size() : size;
    memcpy(buf, target.data(), n);
    return static_cast<ssize_t>(n);
}

int ioctl(int fd, unsigned long request, ...) {
    va_list ap;
    va_start(ap, request);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    if (is_device_fd(fd)) {
        auto fail = [] {
            errno = EINVAL;
            return -1;
        };
        if (request == JSIOCGVERSION) {
            if (device.version_fails) return fail();
            *static_cast<uint32_t*>(arg) = JS_VERSION;
            return 0;
        }
        if (request == JSIOCGAXES) {
            if (device.axes_fail) return fail();
            *static_cast<uint8_t*>(arg) = device.naxes;
            return 0;
        }
        if (request == JSIOCGBUTTONS) {
            if (device.buttons_fail) return fail();
            *static_cast<uint8_t*>(arg) = device.nbuttons;
            return 0;
        }
        if (request == JSIOCGAXMAP) {
            if (device.axmap_fails) return fail();
            memcpy(arg, device.axmap, sizeof device.axmap);
            return 0;
        }
        if (request == JSIOCGBTNMAP) {
            if (device.btnmap_fails) return fail();
            memcpy(arg, device.btnmap, sizeof device.btnmap);
            return 0;
        }
        if (_IOC_TYPE(request) == 'j' && _IOC_NR(request) == 0x13) {  // the name, up to the size asked
            if (device.name_fails) return fail();
            size_t len = _IOC_SIZE(request);
            size_t n = device.name.size() + 1 < len ? device.name.size() + 1 : len;
            memcpy(arg, device.name.c_str(), n);
            return static_cast<int>(n);
        }
        return fail();
    }
    static int (*real)(int, unsigned long, ...);
    if (!real) real = reinterpret_cast<int (*)(int, unsigned long, ...)>(dlsym(RTLD_NEXT, "ioctl"));
    return real(fd, request, arg);
}

}  // extern "C"

namespace {

// Codes that mean something to the map, drawn often.
const uint8_t kAxisCodes[] = {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_THROTTLE, ABS_HAT0X};
const uint16_t kButtonCodes[] = {BTN_TRIGGER, BTN_THUMB, BTN_THUMB2, BTN_TOP, BTN_SOUTH,
                                 BTN_EAST,    BTN_NORTH, BTN_WEST,   BTN_TL,  BTN_START};
const char* const kDrivers[] = {"xpad", "microsoft", "hid-generic", "playstation", "sony", "nintendo", "other"};

const std::string& device_file() {
    static const std::string path = [] {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(base) + "/jsdev_device_fuzz." + std::to_string(getpid());
    }();
    static struct Cleanup {
        ~Cleanup() { unlink(path.c_str()); }
    } cleanup;
    return path;
}

bool same(const host::JsPortMap& a, const host::JsPortMap& b) {
    for (int k = 0; k < 4; ++k)
        if (a.axis[k] != b.axis[k] || a.button[k] != b.button[k]) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    uint8_t flags = in.u8();
    device = Device();
    device.version_fails = (flags & 0x07) == 0x07;
    device.name_fails = flags & 0x08;
    uint8_t failing = in.u8();
    device.axes_fail = failing == 1;
    device.buttons_fail = failing == 2;
    device.axmap_fails = failing == 3;
    device.btnmap_fails = failing == 4;
    device.link_mode = flags >> 4 & 3;
    device.driver = kDrivers[in.u8() % (sizeof kDrivers / sizeof kDrivers[0])];
    device.minor_number = in.u8();
    size_t name_length = in.u8();
    for (size_t k = 0; k < name_length; ++k) device.name += static_cast<char>(in.u8());
    device.naxes = in.u8();
    for (int k = 0; k < device.naxes && k < ABS_CNT; ++k) {
        uint8_t b = in.u8();
        device.axmap[k] = b & 0x80 ? kAxisCodes[b % (sizeof kAxisCodes)] : (b & 0x3F);
    }
    device.nbuttons = in.u8();
    for (int k = 0; k < device.nbuttons; ++k) {
        uint8_t b = in.u8();
        device.btnmap[k] = b & 0x80 ? kButtonCodes[b % (sizeof kButtonCodes / sizeof kButtonCodes[0])]
                                    : static_cast<uint16_t>(BTN_MISC + b);
    }
    // The rest: records, put in step by bit 6 of the flags.
    std::vector<uint8_t> records(in.at, in.at + in.left);
    bool in_step = flags & 0x40;
    if (in_step) {
        records.resize(records.size() / 8 * 8);
        for (size_t at = 0; at < records.size(); at += 8) {
            uint8_t* r = &records[at];
            bool button = r[6] & 1;
            r[6] = static_cast<uint8_t>((button ? 1 : 2) | (r[6] & 0x80));
            if (button) r[4] &= 1, r[5] = 0;
            r[7] &= 0x1F;
        }
    }

    device.path = device_file();
    int fd = open(device.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    CHECK(fd >= 0);
    CHECK(write(fd, records.data(), records.size()) == static_cast<ssize_t>(records.size()));
    struct stat st;
    CHECK(fstat(fd, &st) == 0);
    device.file_dev = st.st_dev;
    device.file_ino = st.st_ino;
    close(fd);

    host::JsdevStick stick;
    std::string error;
    bool opened = stick.open(device.path, error);
    CHECK(opened == !device.version_fails);
    if (!opened) {
        CHECK(error == device.path + ": not a joystick device, a FIFO or a file of js_event records");
        CHECK(stick.wait_fd() < 0);
        return 0;
    }

    // Its name: what the request gave, up to its first NUL and 127 bytes.
    std::string name = device.name_fails ? "" : device.name.substr(0, 127);
    name = name.substr(0, name.find('\0'));
    CHECK(stick.device_name() == name);
    CHECK(stick.source() == (name.empty() ? device.path : name));

    // Its map.
    bool maps = !device.axes_fail && !device.buttons_fail && !device.axmap_fails && !device.btnmap_fails;
    std::string driver = device.link_mode == 1 || device.link_mode == 2 ? device.driver : "";
    host::JsDeviceMaps given;
    given.axes = device.axmap;
    given.naxes = device.naxes < ABS_CNT ? device.naxes : ABS_CNT;
    given.buttons = device.btnmap;
    given.nbuttons = device.nbuttons;
    given.driver = driver.c_str();
    host::JsPortMap expected = maps ? host::js_port_map(given) : host::js_stream_port_map();
    CHECK(same(stick.port_map(), expected));
    CHECK(stick.has_b() == (maps && expected.has_b()));

    // Its records, as the map takes them.
    int want[4] = {250, 250, 250, 250};
    unsigned held = 0;
    bool b_named = maps && expected.has_b();
    if (in_step) {
        for (size_t at = 0; at + 8 <= records.size(); at += 8) {
            const uint8_t* r = &records[at];
            int value = static_cast<int16_t>(r[4] | r[5] << 8);
            bool button = (r[6] & 0x7F) == 1;
            for (int k = 0; k < 4; ++k) {
                if (button && expected.button[k] == r[7]) {
                    held = value ? held | 1u << k : held & ~(1u << k);
                    if (k >= 2 && !maps) b_named = true;
                } else if (!button && expected.axis[k] == r[7]) {
                    want[k] = host::axis_to_count(value);
                    if (k >= 2 && !maps) b_named = true;
                }
            }
        }
    }

    host::GamePort port;
    size_t most = records.size() / 512 + 2;
    bool gone = false;
    for (size_t k = 0; k < most && !gone; ++k) {
        stick.update(port, k);
        gone = !port.attached();
        if (!gone) {
            CHECK(port.x_count() == stick.x() && port.y_count() == stick.y() && port.buttons() == stick.buttons());
            CHECK(port.plugged(host::GamePort::STICK_B) == stick.has_b());
            if (stick.has_b()) CHECK(port.count(2) == stick.b_x() && port.count(3) == stick.b_y());
        }
    }
    // The records ran out: the device has gone.
    CHECK(gone);
    CHECK(!port.plugged(host::GamePort::STICK_A) && !port.plugged(host::GamePort::STICK_B));
    CHECK(stick.wait_fd() < 0);
    CHECK(stick.source() == (name.empty() ? device.path : name) + ", unplugged");
    if (in_step) {
        CHECK(stick.x() == want[0] && stick.y() == want[1] && stick.buttons() == (held & 3));
        CHECK(stick.has_b() == b_named);
        CHECK(stick.b_x() == want[2] && stick.b_y() == want[3] && stick.b_buttons() == held >> 2);
    }
    return 0;
}
