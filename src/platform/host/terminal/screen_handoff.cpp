#include "platform/host/terminal/screen_handoff.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

const char kVariable[] = "RF_SCREEN_FD";
const char kName[] = "rf-screen";
// The video memory, then the cursor's column and row (1-based).
constexpr unsigned kSize = Video::kBytes + 2;

// Whether fd is the anonymous file a caller of the suite made: never one of
// the standard streams, and a memfd under our name (the kernel shows it as
// "/memfd:rf-screen (deleted)"), so that a number set by someone else names
// nothing we close or read.
bool is_handed_screen(int fd) {
    if (fd <= 2) return false;
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[64];
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = '\0';
    char expected[32];
    std::snprintf(expected, sizeof expected, "/memfd:%s", kName);
    size_t len = std::strlen(expected);
    if (std::strncmp(target, expected, len) != 0) return false;
    if (target[len] != '\0' && target[len] != ' ') return false;
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == kSize;
}

}  // namespace

ScreenHandoff::ScreenHandoff(const Machine& m) {
    int fd = memfd_create(kName, 0);  // inherited by the program started
    if (fd < 0) return;
    uint8_t block[kSize];
    std::memcpy(block, m.video.bytes(), Video::kBytes);
    block[Video::kBytes] = static_cast<uint8_t>(m.cursor_column);
    block[Video::kBytes + 1] = static_cast<uint8_t>(m.cursor_row);
    if (pwrite(fd, block, kSize, 0) != static_cast<ssize_t>(kSize)) {
        close(fd);
        return;
    }
    char number[16];
    std::snprintf(number, sizeof number, "%d", fd);
    if (setenv(kVariable, number, 1) != 0) {
        close(fd);
        return;
    }
    fd_ = fd;
}

ScreenHandoff::~ScreenHandoff() {
    if (fd_ < 0) return;
    unsetenv(kVariable);
    close(fd_);
}

bool take_handed_screen(Machine& m) {
    const char* text = std::getenv(kVariable);
    if (text == nullptr) return false;
    char* end = nullptr;
    long fd = std::strtol(text, &end, 10);
    unsetenv(kVariable);  // not handed on again by mistake
    if (end == text || *end != '\0' || fd < 0 || fd > 1 << 20) return false;
    if (!is_handed_screen(static_cast<int>(fd))) return false;
    uint8_t block[kSize];
    bool whole = pread(static_cast<int>(fd), block, kSize, 0) == static_cast<ssize_t>(kSize);
    close(static_cast<int>(fd));
    if (!whole) return false;
    m.video.store(0, block, Video::kBytes);
    int column = block[Video::kBytes], row = block[Video::kBytes + 1];
    if (column >= 1 && column <= 80 && row >= 1 && row <= 25) {
        m.cursor_column = static_cast<int16_t>(column);
        m.cursor_row = static_cast<int16_t>(row);
    }
    return true;
}

}  // namespace host
