// The file services' door: the handles the modules open, read, write and
// close.  The other rooms: files_paths (DOS paths), files_names (the kept
// folder names), files_search (find first and next), files_save (the files
// made for a save, the rename that puts them in place, deleting).
#include "platform/host/pc/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/host/pc/files_internal.h"

namespace host {

using namespace files_detail;

namespace {

// The name is looked at before anything is opened, and the open itself
// cannot wait (O_NONBLOCK): a FIFO or a device under the name never holds
// the program up.  What was opened is checked again.
int open_to_read(const std::string& host_path) {
    struct stat before, st;
    if (stat(host_path.c_str(), &before) != 0 || !S_ISREG(before.st_mode)) return -1;
    int fd = ::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != before.st_dev || st.st_ino != before.st_ino) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

FileServices::FileServices() {
    for (int& fd : fds_) fd = -1;
}

FileServices::~FileServices() { close_all(); }

void FileServices::close_all() {
    for (int& fd : fds_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

int FileServices::open_handles() const {
    return static_cast<int>(std::count_if(fds_, fds_ + kHandles, [](int fd) { return fd >= 0; }));
}

int16_t FileServices::open(const char* path, const char* mode) {
    if (mode == nullptr) return -1;
    bool writing = std::strcmp(mode, "wb") == 0;
    if (!writing && std::strcmp(mode, "rb") != 0) return -1;
    int slot = 0;
    while (slot < kHandles && fds_[slot] >= 0) ++slot;
    if (slot == kHandles) return -1;
    if (writing && faults.fail_create) return -1;
    // A name to be made is looked up in the folder as it is now, never in
    // names kept from before: a spelling another program removed since may
    // be kept while another spelling of the name now holds a file, which
    // the save would then rename into place instead of its own.
    if (writing) forget_names();
    std::string host_path;
    if (!resolve(path, host_path, writing)) return -1;
    if (writing) forget_names();  // what this makes is seen at once

    int fd = writing ? make_new(host_path) : open_to_read(host_path);
    if (fd < 0) return -1;
    // O_NONBLOCK stays: it means nothing for a regular file.
    fds_[slot] = fd;
    paths_[slot] = host_path;
    if (writing) step("create", host_path);
    return static_cast<int16_t>(slot);
}

uint16_t FileServices::read(int16_t handle, void* buffer, uint16_t count) {
    if (handle < 0 || handle >= kHandles || fds_[handle] < 0) return 0;
    uint16_t done = 0;
    while (done < count) {
        ssize_t n = ::read(fds_[handle], static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done = static_cast<uint16_t>(done + n);
    }
    return done;
}

uint16_t FileServices::write(int16_t handle, const void* buffer, uint16_t count) {
    if (handle < 0 || handle >= kHandles || fds_[handle] < 0) return 0;
    if (faults.lost_after >= 0 || faults.garbled != 0) return write_lying(handle, buffer, count);
    uint16_t allowed = count;
    if (faults.write_budget >= 0 && faults.write_budget < count) {
        allowed = static_cast<uint16_t>(faults.write_budget);
    }
    // With a step watcher the block goes in two halves, the watcher between.
    uint16_t half = faults.at_step ? static_cast<uint16_t>((allowed + 1) / 2) : allowed;
    uint16_t done = 0;
    while (done < allowed) {
        uint16_t upto = done < half ? half : allowed;
        ssize_t n = ::write(fds_[handle], static_cast<const char*>(buffer) + done, upto - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done = static_cast<uint16_t>(done + n);
        if (done >= half && upto == half) step("write", paths_[handle]);
    }
    if (faults.write_budget >= 0) faults.write_budget -= done;
    return done;
}

uint16_t FileServices::write_lying(int16_t handle, const void* buffer, uint16_t count) {
    long lands = faults.lost_after >= 0 && faults.lost_after < count ? faults.lost_after : count;
    if (faults.lost_after >= 0) faults.lost_after -= lands;
    std::string bytes(static_cast<const char*>(buffer), static_cast<std::size_t>(lands));
    for (char& c : bytes) c = static_cast<char>(c ^ faults.garbled);
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fds_[handle], bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return count;
}

int16_t FileServices::close(int16_t handle) {
    if (handle < 0 || handle >= kHandles || fds_[handle] < 0) return -1;
    int r = ::close(fds_[handle]);
    fds_[handle] = -1;
    step("close", paths_[handle]);
    return r == 0 && !faults.fail_close ? 0 : -1;
}

}  // namespace host
