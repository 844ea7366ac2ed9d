// A joystick device for the tmux runs, where no real one can be made: loaded
// with LD_PRELOAD into a program of the suite, it makes the FIFO named by
// RF_PAD_FIFO look like a Linux joystick device (a character device of the
// input major) of a console-style pad on the xpad driver, answering the
// joystick interface's ioctls with that pad's maps: axes X, Y, Z (the left
// trigger), RX, RY, RZ (the right trigger), HAT0X, HAT0Y and buttons A, B, X,
// Y, TL, TR, SELECT, START, MODE, THUMBL, THUMBR, in the kernel's codes.  The
// test writes js_event records into the FIFO as the kernel would.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

static const char kName[] = "console-style pad (stand-in)";
static const unsigned char kAxes[] = {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y};
static const unsigned short kButtons[] = {BTN_A,      BTN_B,     BTN_X,    BTN_Y,      BTN_TL,    BTN_TR,
                                          BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL, BTN_THUMBR};
enum { kMinor = 7 };

static int pad_fd = -1;

extern "C" {

static int is_pad(const char* path) {
    const char* fifo = getenv("RF_PAD_FIFO");
    return fifo && path && strcmp(path, fifo) == 0;
}

int stat(const char* path, struct stat* st) {
    static int (*real)(const char*, struct stat*);
    if (!real) real = (int (*)(const char*, struct stat*))dlsym(RTLD_NEXT, "stat");
    int r = real(path, st);
    if (r == 0 && is_pad(path)) {
        st->st_mode = (st->st_mode & ~S_IFMT) | S_IFCHR;
        st->st_rdev = makedev(13, kMinor);
    }
    return r;
}

static int open_with(const char* symbol, const char* path, int flags, mode_t mode) {
    int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, symbol);
    int fd = real(path, flags, mode);
    if (fd >= 0 && is_pad(path)) pad_fd = fd;
    return fd;
}

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    return open_with("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    return open_with("open64", path, flags, mode);
}

// The driver behind the device, as sysfs links it.
ssize_t readlink(const char* path, char* buf, size_t size) {
    static ssize_t (*real)(const char*, char*, size_t);
    if (!real) real = (ssize_t(*)(const char*, char*, size_t))dlsym(RTLD_NEXT, "readlink");
    char link[64];
    snprintf(link, sizeof link, "/sys/dev/char/13:%d/device/device/driver", kMinor);
    if (getenv("RF_PAD_FIFO") && path && strcmp(path, link) == 0) {
        const char target[] = "../../../../../../bus/usb/drivers/xpad";
        size_t n = sizeof target - 1 < size ? sizeof target - 1 : size;
        memcpy(buf, target, n);
        return (ssize_t)n;
    }
    return real(path, buf, size);
}

int ioctl(int fd, unsigned long request, ...) {
    va_list ap;
    va_start(ap, request);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    if (fd >= 0 && fd == pad_fd) {
        if (request == JSIOCGVERSION) {
            *(unsigned*)arg = JS_VERSION;
            return 0;
        }
        if (request == JSIOCGAXES) {
            *(unsigned char*)arg = sizeof kAxes;
            return 0;
        }
        if (request == JSIOCGBUTTONS) {
            *(unsigned char*)arg = sizeof kButtons / sizeof kButtons[0];
            return 0;
        }
        if (request == JSIOCGAXMAP) {
            memset(arg, 0, ABS_CNT);
            memcpy(arg, kAxes, sizeof kAxes);
            return 0;
        }
        if (request == JSIOCGBTNMAP) {
            memset(arg, 0, sizeof(unsigned short) * (KEY_MAX - BTN_MISC + 1));
            memcpy(arg, kButtons, sizeof kButtons);
            return 0;
        }
        if (_IOC_TYPE(request) == 'j' && _IOC_NR(request) == 0x13) {  // JSIOCGNAME(len)
            size_t len = _IOC_SIZE(request);
            size_t n = sizeof kName <= len ? sizeof kName : len;
            memcpy(arg, kName, n);
            return (int)n;
        }
    }
    static int (*real)(int, unsigned long, ...);
    if (!real) real = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
    return real(fd, request, arg);
}

}  // extern "C"
