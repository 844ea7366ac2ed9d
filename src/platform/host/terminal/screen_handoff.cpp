#include "platform/host/terminal/screen_handoff.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace host {

namespace {

const char kVariable[] = "RF_SCREEN_FD";
const char kName[] = "rf-screen";
// The layout below is this build's: another layout has another mark.
const char kMark[4] = {'R', 'F', 'H', '2'};
// The seals that tell our file from any other (no file of ours changes its
// size, and no other seal can be added to it).
constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;
constexpr std::size_t kRecordArea = 512;

enum State : uint8_t { OFFERED = 0, TAKEN = 1, LEFT = 2 };

struct KeysArea {
    uint16_t codes_used;
    uint16_t bytes_used;
    uint16_t codes[HandedKeys::kMaxKeys];
    uint8_t bytes[HandedKeys::kMaxBytes];
};

struct Block {
    char mark[4];
    uint8_t state;
    uint8_t has_modes;
    uint8_t cursor_column, cursor_row;  // 1-based
    uint8_t video[Video::kBytes];
    struct termios modes;
    KeysArea to_started;   // what the caller hands on
    KeysArea from_started; // what the started program leaves
    uint16_t records_used;
    uint8_t records[kRecordArea];  // {tag, length, bytes} one after another
};

// What this process was handed, and what it offers to the programs it
// starts.
int g_handed_fd = -1;
HandedKeys g_keys;
bool g_has_modes = false;
struct termios g_modes;
std::map<uint8_t, std::string> g_handed;
std::map<uint8_t, std::string> g_offered;

void put_keys(KeysArea& area, const HandedKeys& keys) {
    std::size_t codes = keys.codes.size() < HandedKeys::kMaxKeys ? keys.codes.size() : HandedKeys::kMaxKeys;
    std::size_t bytes = keys.bytes.size() < HandedKeys::kMaxBytes ? keys.bytes.size() : HandedKeys::kMaxBytes;
    area.codes_used = static_cast<uint16_t>(codes);
    area.bytes_used = static_cast<uint16_t>(bytes);
    std::copy(keys.codes.begin(), keys.codes.begin() + static_cast<std::ptrdiff_t>(codes), area.codes);
    std::memcpy(area.bytes, keys.bytes.data(), bytes);
}

HandedKeys keys_of(const KeysArea& area) {
    HandedKeys keys;
    std::size_t codes = area.codes_used <= HandedKeys::kMaxKeys ? area.codes_used : 0;
    std::size_t bytes = area.bytes_used <= HandedKeys::kMaxBytes ? area.bytes_used : 0;
    keys.codes.assign(area.codes, area.codes + codes);
    keys.bytes.assign(reinterpret_cast<const char*>(area.bytes), bytes);
    return keys;
}

bool read_block(int fd, Block& b) {
    return pread(fd, &b, sizeof b, 0) == static_cast<ssize_t>(sizeof b) && std::memcmp(b.mark, kMark, 4) == 0;
}

bool write_state(int fd, State state) {
    uint8_t s = state;
    return pwrite(fd, &s, 1, offsetof(Block, state)) == 1;
}

// Whether fd is the anonymous file a caller of the suite made: never one of
// the standard streams, and a file sealed as ours are, of our block's size
// and with its mark, so that a number set by someone else names nothing we
// close or read.  No /proc is needed to tell.
bool is_handed_screen(int fd) {
    if (fd <= 2) return false;
    if (fcntl(fd, F_GET_SEALS) != kSeals) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(sizeof(Block))) return false;
    char mark[4];
    return pread(fd, mark, 4, 0) == 4 && std::memcmp(mark, kMark, 4) == 0;
}

void set_close_on_exec(int fd, bool on) {
    int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, on ? flags | FD_CLOEXEC : flags & ~FD_CLOEXEC);
}

}  // namespace

ScreenHandoff::ScreenHandoff(const Machine& m, const HandedKeys& keys, const struct termios* modes, bool replacing) {
    // The successor of a program that replaces itself leaves its keys for
    // whoever waits: the file this program was handed, where there is one.
    int fd = replacing ? g_handed_fd : -1;
    own_ = fd < 0;
    if (own_) {
        fd = memfd_create(kName, MFD_ALLOW_SEALING);  // inherited by the program started
        if (fd < 0) return;
        if (ftruncate(fd, sizeof(Block)) != 0 || fcntl(fd, F_ADD_SEALS, kSeals) != 0) {
            close(fd);
            return;
        }
    }
    static Block b;  // large: not on the stack
    std::memset(&b, 0, sizeof b);
    std::memcpy(b.mark, kMark, 4);
    b.state = OFFERED;
    std::memcpy(b.video, m.video.bytes(), Video::kBytes);
    b.cursor_column = static_cast<uint8_t>(m.cursor_column);
    b.cursor_row = static_cast<uint8_t>(m.cursor_row);
    if (modes) {
        b.has_modes = 1;
        b.modes = *modes;
    }
    put_keys(b.to_started, keys);
    std::size_t used = 0;
    for (const auto& record : g_offered) {
        std::size_t n = record.second.size();
        if (used + 2 + n > kRecordArea) break;
        b.records[used] = record.first;
        b.records[used + 1] = static_cast<uint8_t>(n);
        std::memcpy(b.records + used + 2, record.second.data(), n);
        used += 2 + n;
    }
    b.records_used = static_cast<uint16_t>(used);
    char number[16];
    std::snprintf(number, sizeof number, "%d", fd);
    if (pwrite(fd, &b, sizeof b, 0) != static_cast<ssize_t>(sizeof b) || setenv(kVariable, number, 1) != 0) {
        if (own_) close(fd);
        return;
    }
    if (!own_) set_close_on_exec(fd, false);
    fd_ = fd;
}

ScreenHandoff::~ScreenHandoff() {
    if (fd_ < 0) return;
    unsetenv(kVariable);
    if (own_) close(fd_);
    else set_close_on_exec(fd_, true);
}

bool ScreenHandoff::left_keys(HandedKeys& keys) const {
    keys = HandedKeys();
    static Block b;
    if (fd_ < 0 || !read_block(fd_, b)) return false;
    if (b.state == OFFERED) keys = keys_of(b.to_started);
    else if (b.state == LEFT) keys = keys_of(b.from_started);
    else return false;
    return true;
}

bool take_handed_screen(Machine& m) {
    const char* text = std::getenv(kVariable);
    if (text == nullptr) return false;
    char* end = nullptr;
    long number = std::strtol(text, &end, 10);
    unsetenv(kVariable);  // not handed on again by mistake
    if (end == text || *end != '\0' || number < 0 || number > 1 << 20) return false;
    int fd = static_cast<int>(number);
    static Block b;
    if (!is_handed_screen(fd) || !read_block(fd, b)) return false;
    // Kept open, for the keys left at the end, but not by what this program
    // starts in turn.
    set_close_on_exec(fd, true);
    write_state(fd, TAKEN);
    g_handed_fd = fd;
    m.video.store(0, b.video, Video::kBytes);
    int column = b.cursor_column, row = b.cursor_row;
    if (column >= 1 && column <= 80 && row >= 1 && row <= 25) {
        m.cursor_column = static_cast<int16_t>(column);
        m.cursor_row = static_cast<int16_t>(row);
    }
    g_keys = keys_of(b.to_started);
    g_has_modes = b.has_modes != 0;
    if (g_has_modes) g_modes = b.modes;
    g_handed.clear();
    std::size_t used = b.records_used <= kRecordArea ? b.records_used : 0;
    for (std::size_t at = 0; at + 2 <= used;) {
        std::size_t n = b.records[at + 1];
        if (at + 2 + n > used) break;
        g_handed[b.records[at]] = std::string(reinterpret_cast<const char*>(b.records + at + 2), n);
        at += 2 + n;
    }
    return true;
}

HandedKeys handoff_keys() {
    HandedKeys keys = g_keys;
    g_keys = HandedKeys();
    return keys;
}

bool handoff_modes(struct termios& modes) {
    if (!g_has_modes) return false;
    modes = g_modes;
    return true;
}

void handoff_leave(const HandedKeys& keys) {
    if (g_handed_fd < 0) return;
    static KeysArea area;
    std::memset(&area, 0, sizeof area);
    put_keys(area, keys);
    if (pwrite(g_handed_fd, &area, sizeof area, offsetof(Block, from_started)) == static_cast<ssize_t>(sizeof area))
        write_state(g_handed_fd, LEFT);
    close(g_handed_fd);
    g_handed_fd = -1;
}

void handoff_offer(HandoffTag tag, const std::string& bytes) {
    g_offered[tag] = bytes.substr(0, kMaxRecordBytes);
}

bool handoff_handed(HandoffTag tag, std::string& bytes) {
    auto it = g_handed.find(tag);
    if (it == g_handed.end()) return false;
    bytes = it->second;
    return true;
}

}  // namespace host
