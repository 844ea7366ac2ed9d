// The kept 8.3 names of the folders the file services look into: read once,
// indexed on the upper-case name, reused while the folder is unchanged.
#include "platform/host/pc/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/host/pc/files_internal.h"

namespace host {

namespace files_detail {

bool parse_83(const char* name, char fcb[11], char shown[13]) {
    std::memset(fcb, ' ', 11);
    int base = 0, ext = -1, k = 0;
    for (; name[k] != '\0'; ++k) {
        if (k >= 12) return false;
        unsigned char c = static_cast<unsigned char>(name[k]);
        if (c == '.') {
            if (ext >= 0 || base == 0) return false;
            ext = 0;
        } else {
            if (c < 0x21 || std::strchr("\"*+,/:;<=>?[\\]|", c) != nullptr) return false;
            char u = static_cast<char>(std::toupper(c));
            if (ext < 0) {
                if (base == 8) return false;
                fcb[base++] = u;
            } else {
                if (ext == 3) return false;
                fcb[8 + ext++] = u;
            }
        }
        shown[k] = c == '.' ? '.' : static_cast<char>(std::toupper(c));
    }
    if (base == 0 || ext == 0) return false;
    shown[k] = '\0';
    return true;
}

}  // namespace files_detail

using files_detail::parse_83;

bool FileServices::valid_name(const std::string& name) {
    char fcb[11], shown[13];
    return name.find('\0') == std::string::npos && parse_83(name.c_str(), fcb, shown);
}

namespace {

// The hash of an upper-case spelling; upper_hash() of a name as it is.
uint32_t name_hash(const char* shown) {
    uint32_t h = 2166136261u;
    for (; *shown != '\0'; ++shown) h = (h ^ static_cast<unsigned char>(*shown)) * 16777619u;
    return h;
}

uint32_t upper_hash(const char* name) {
    uint32_t h = 2166136261u;
    for (; *name != '\0'; ++name) h = (h ^ static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(*name)))) * 16777619u;
    return h;
}

// Whether a name is, in upper case, the upper-case spelling given.
bool upper_equals(const char* name, const char* shown) {
    for (; *name != '\0' && *shown != '\0'; ++name, ++shown)
        if (static_cast<char>(std::toupper(static_cast<unsigned char>(*name))) != *shown) return false;
    return *name == *shown;
}

}  // namespace

void FileServices::Entry::shown(char out[13]) const {
    int k = 0;
    for (; name[k] != '\0'; ++k) out[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[k])));
    out[k] = '\0';
}

const FileServices::Entry* FileServices::Names::find(const char* component) const {
    char shown[13];
    std::size_t len = std::strlen(component);
    if (len >= sizeof shown || index.empty() || !entries) return nullptr;
    for (std::size_t i = 0; i <= len; ++i) shown[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(component[i])));
    const Entry* best = nullptr;
    std::size_t mask = index.size() - 1;
    for (std::size_t at = name_hash(shown) & mask; index[at] != 0; at = (at + 1) & mask) {
        const Entry& e = (*entries)[index[at] - 1];
        if (!upper_equals(e.name, shown)) continue;
        if (std::strcmp(e.name, component) == 0) return &e;  // the exact spelling wins
        // Otherwise the first in byte order, whatever order the folder keeps.
        if (best == nullptr || std::strcmp(best->name, e.name) > 0) best = &e;
    }
    return best;
}

const FileServices::Names* FileServices::names_in(const std::string& dir) const {
    struct stat st;
    if (stat(dir.c_str(), &st) != 0) return nullptr;
    int64_t mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    int64_t ctime = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t now_ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    Names* slot = nullptr;
    for (Names& n : names_) {
        if (n.dir.empty() || n.dir != dir) continue;
        bool times_kept = faults.coarse_times || (n.mtime_ns == mtime && n.ctime_ns == ctime);
        if (n.dev == st.st_dev && n.ino == st.st_ino && times_kept && now_ms - n.read_at_ms < kNamesMs) {
            return &n;
        }
        slot = &n;
        break;
    }
    if (slot == nullptr) {
        slot = &names_[names_next_];
        names_next_ = (names_next_ + 1) % kNamesKept;
    }
    slot->dir.clear();
    // Read with getdents64 into a buffer on the stack: opendir's buffer is
    // a fresh 32 kB block from the heap every time.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // The times are those of the folder opened, taken before it is read: a
    // change while it is read moves them past what is kept.
    if (fstat(fd, &st) != 0) {
        ::close(fd);
        return nullptr;
    }
    // The old names go first (a search still running keeps its own), so
    // that the folder is never held twice.
    slot->entries.reset();
    slot->index = std::vector<uint32_t>();
    auto fresh = std::make_shared<EntryList>();
    auto add = [&fresh](const char* name, unsigned char type) {
        Entry e;
        char shown[13];
        if (!parse_83(name, e.fcb, shown)) return;
        std::memcpy(e.name, name, std::strlen(name) + 1);  // at most 12 characters: it fits 8.3
        e.type = type;
        fresh->push_back(e);
    };
#ifdef __EMSCRIPTEN__
    // The browser's file system has no getdents64: read through a directory
    // stream, which takes the descriptor over.
    DIR* d = fdopendir(fd);
    if (d == nullptr) {
        ::close(fd);
        return nullptr;
    }
    while (const struct dirent* e = readdir(d)) add(e->d_name, e->d_type);
    closedir(d);
#else
    alignas(struct dirent64) char buf[8192];
    for (;;) {
        ssize_t n = getdents64(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return nullptr;
        }
        if (n == 0) break;
        for (ssize_t at = 0; at < n;) {
            const struct dirent64* e = reinterpret_cast<const struct dirent64*>(buf + at);
            add(e->d_name, e->d_type);
            at += e->d_reclen;
        }
    }
    ::close(fd);
#endif
    // At most half the index in use, so a probe meets a free slot soon.
    std::size_t size = 16;
    while (size < 2 * fresh->size()) size *= 2;
    slot->index.assign(size, 0);
    for (std::size_t i = 0; i < fresh->size(); ++i) {
        std::size_t at = upper_hash((*fresh)[i].name) & (size - 1);
        while (slot->index[at] != 0) at = (at + 1) & (size - 1);
        slot->index[at] = static_cast<uint32_t>(i + 1);
    }
    fresh->shrink_to_fit();
    slot->entries = std::move(fresh);
    slot->dir = dir;
    slot->read_at_ms = now_ms;
    slot->dev = st.st_dev;
    slot->ino = st.st_ino;
    slot->mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    slot->ctime_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return slot;
}

bool FileServices::component_in(const std::string& dir, const std::string& component, std::string& entry) const {
    const Names* n = names_in(dir);
    const Entry* e = n == nullptr ? nullptr : n->find(component.c_str());
    if (e != nullptr) entry = e->name;
    return e != nullptr;
}

}  // namespace host
