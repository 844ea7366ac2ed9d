#include "platform/host/pc/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>

namespace host {

namespace {

std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// The 11-character FCB form of a search pattern: base padded to 8, extension
// to 3; '*' fills the rest of its part with '?'.
std::string fcb_form(const std::string& s) {
    std::string out(11, ' ');
    std::size_t dot = s.find('.');
    std::string base = s.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : s.substr(dot + 1);
    auto put = [&out](const std::string& part, std::size_t at, std::size_t width) {
        for (std::size_t i = 0, j = 0; i < part.size() && j < width; ++i) {
            if (part[i] == '*') {
                while (j < width) out[at + j++] = '?';
                break;
            }
            out[at + j++] = static_cast<char>(std::toupper(static_cast<unsigned char>(part[i])));
        }
    };
    put(base, 0, 8);
    put(ext, 8, 3);
    return out;
}

// One pass over a name: whether it fits 8.3 with only characters DOS allows
// in names, and if so its FCB form and its upper-case spelling.  No
// allocation: a search runs this over every entry of a folder.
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

uint8_t attributes_of(const std::string& path, const struct stat& st) {
    uint8_t a = 0;
    if (S_ISDIR(st.st_mode)) a |= FA_DIRECTORY;
    else a |= FA_ARCHIVE;
    if (access(path.c_str(), W_OK) != 0) a |= FA_READONLY;
    return a;
}

void stamp(FindRecord& r, const struct stat& st) {
    struct tm t;
    time_t when = st.st_mtime;
    localtime_r(&when, &t);
    int year = t.tm_year + 1900 - 1980;
    if (year < 0) year = 0;
    if (year > 127) year = 127;
    r.date = static_cast<uint16_t>(year << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
    r.time = static_cast<uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
    r.size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
}

// The files made by "wb" that are not yet renamed or deleted, in plain
// storage that a signal handler can read.  A path is written before its slot
// is marked used; the ending signals are held off while a slot changes, so a
// handler never sees a file made but not yet noted, or renamed but still
// noted.
constexpr int kUnfinished = 8;
char g_unfinished[kUnfinished][PATH_MAX];
volatile sig_atomic_t g_unfinished_used[kUnfinished];

class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, sig);
        pthread_sigmask(SIG_BLOCK, &set, &saved_);
    }
    ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

private:
    sigset_t saved_;
};

void note_unfinished(const std::string& path) {
    if (path.size() >= PATH_MAX) return;
    for (int k = 0; k < kUnfinished; ++k) {
        if (g_unfinished_used[k]) continue;
        std::memcpy(g_unfinished[k], path.c_str(), path.size() + 1);
        g_unfinished_used[k] = 1;
        return;
    }
}

void forget_unfinished(const std::string& path) {
    for (int k = 0; k < kUnfinished; ++k) {
        if (g_unfinished_used[k] && path == g_unfinished[k]) g_unfinished_used[k] = 0;
    }
}

// The file a symbolic link finally names (at most 40 links deep), or "" when
// it cannot be followed.
std::string link_target(const std::string& link) {
    std::string at = link;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0) return errno == ENOENT && hops > 0 ? at : "";
        if (!S_ISLNK(st.st_mode)) return at;
        char buf[PATH_MAX];
        ssize_t n = readlink(at.c_str(), buf, sizeof buf - 1);
        if (n <= 0) return "";
        buf[n] = '\0';
        if (buf[0] == '/') {
            at = buf;
        } else {
            std::size_t slash = at.rfind('/');
            at = (slash == std::string::npos ? std::string() : at.substr(0, slash + 1)) + buf;
        }
    }
    return "";
}

mode_t default_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Copies a closed file's bytes into a new file beside `dest` and gives its
// name back, for a rename that cannot cross file systems.
std::string copy_beside(const std::string& from, const std::string& dest, mode_t mode) {
    std::size_t slash = dest.rfind('/');
    std::string dir = slash == std::string::npos ? "." : dest.substr(0, slash);
    int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return "";
    std::string made;
    int out = -1;
    {
        EndingSignalsHeld held;
        for (int k = 0; k < 100 && out < 0; ++k) {
            made = dir + "/RFSAVE" + std::to_string(k) + ".$$$";
            out = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (out < 0 && errno != EEXIST) break;
        }
        if (out >= 0) note_unfinished(made);
    }
    bool ok = out >= 0;
    char buf[65536];
    while (ok) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            ok = w > 0;
            done += w;
        }
    }
    ::close(in);
    if (out >= 0) {
        if (fchmod(out, mode) != 0 || ::close(out) != 0) ok = false;
        if (!ok) {
            EndingSignalsHeld held;
            ::unlink(made.c_str());
            forget_unfinished(made);
        }
    }
    return ok ? made : "";
}

}  // namespace

void FileServices::remove_unfinished() {
    for (int k = 0; k < kUnfinished; ++k) {
        if (g_unfinished_used[k]) {
            ::unlink(g_unfinished[k]);
            g_unfinished_used[k] = 0;
        }
    }
}

bool FileServices::Candidate::operator>(const Candidate& o) const {
    int by_shown = std::strcmp(shown, o.shown);
    return by_shown != 0 ? by_shown > 0 : std::strcmp(name, o.name) > 0;
}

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

bool FileServices::valid_name(const std::string& name) {
    char fcb[11], shown[13];
    return name.find('\0') == std::string::npos && parse_83(name.c_str(), fcb, shown);
}

namespace {

uint32_t name_hash(const char* shown) {
    uint32_t h = 2166136261u;
    for (; *shown != '\0'; ++shown) h = (h ^ static_cast<unsigned char>(*shown)) * 16777619u;
    return h;
}

}  // namespace

void FileServices::Names::add(const char* name, unsigned char type) {
    Entry e;
    if (!parse_83(name, e.fcb, e.shown)) return;
    std::memcpy(e.name, name, std::strlen(name) + 1);  // at most 12 characters: it fits 8.3
    e.type = type;
    entries.push_back(e);
}

const FileServices::Entry* FileServices::Names::find(const char* component) const {
    char shown[13];
    std::size_t len = std::strlen(component);
    if (len >= sizeof shown || index.empty()) return nullptr;
    for (std::size_t i = 0; i <= len; ++i) shown[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(component[i])));
    const Entry* best = nullptr;
    std::size_t mask = index.size() - 1;
    for (std::size_t at = name_hash(shown) & mask; index[at] != 0; at = (at + 1) & mask) {
        const Entry& e = entries[index[at] - 1];
        if (std::strcmp(e.shown, shown) != 0) continue;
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
        if (n.dev == st.st_dev && n.ino == st.st_ino && n.mtime_ns == mtime && n.ctime_ns == ctime &&
            now_ms - n.read_at_ms < kNamesMs) {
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
    slot->entries.clear();
#ifdef __EMSCRIPTEN__
    // The browser's file system has no getdents64: read through a directory
    // stream, which takes the descriptor over.
    DIR* d = fdopendir(fd);
    if (d == nullptr) {
        ::close(fd);
        return nullptr;
    }
    while (const struct dirent* e = readdir(d)) slot->add(e->d_name, e->d_type);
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
            slot->add(e->d_name, e->d_type);
            at += e->d_reclen;
        }
    }
    ::close(fd);
#endif
    // At most half the index in use, so a probe meets a free slot soon.
    std::size_t size = 16;
    while (size < 2 * slot->entries.size()) size *= 2;
    slot->index.assign(size, 0);
    for (std::size_t i = 0; i < slot->entries.size(); ++i) {
        std::size_t at = name_hash(slot->entries[i].shown) & (size - 1);
        while (slot->index[at] != 0) at = (at + 1) & (size - 1);
        slot->index[at] = static_cast<uint32_t>(i + 1);
    }
    if (slot->entries.capacity() > 2 * slot->entries.size() + 64) {
        slot->entries.shrink_to_fit();
        slot->index.shrink_to_fit();
    }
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

bool FileServices::canonical(const std::string& path, Canonical& seen) {
    if (seen.valid && seen.given == path) return true;
    char buf[PATH_MAX];
    seen.valid = realpath(path.c_str(), buf) != nullptr;
    if (!seen.valid) return false;
    seen.given = path;
    seen.real = buf;
    return true;
}

bool FileServices::resolve(const char* dos_path, std::string& host_path, bool may_be_missing) const {
    if (dos_path == nullptr) return false;
    std::string p = dos_path;
    if (p.size() >= 2 && p[1] == ':') {
        if (std::toupper(static_cast<unsigned char>(p[0])) != 'C') return false;
        p.erase(0, 2);
    }
    if (!canonical(root, root_seen_)) return false;
    const std::string& rootdir = root_seen_.real;

    // The host path walked so far, and where each component below the root
    // begins in it (for ".."); a relative path starts from the current
    // directory's place below the root.
    std::string cur = rootdir;
    std::vector<std::size_t> starts;
    auto push = [&](const char* name, std::size_t len) {
        starts.push_back(cur.size());
        if (!cur.empty() && cur.back() != '/') cur += '/';
        cur.append(name, len);
    };
    if (p.empty() || p[0] != '\\') {
        if (!canonical(cwd, cwd_seen_)) return false;
        const std::string& here = cwd_seen_.real;
        if (rootdir != "/" && (here.compare(0, rootdir.size(), rootdir) != 0 ||
                               (here.size() > rootdir.size() && here[rootdir.size()] != '/'))) {
            return false;
        }
        std::size_t at = rootdir == "/" ? 0 : rootdir.size();
        while (at < here.size()) {
            std::size_t end = here.find('/', at);
            if (end == std::string::npos) end = here.size();
            if (end > at) push(here.data() + at, end - at);
            at = end + 1;
        }
    }

    std::string c, entry;
    std::size_t at = 0;
    for (bool first = true; at <= p.size(); first = false) {
        std::size_t end = p.find('\\', at);
        bool last = end == std::string::npos;
        if (last) end = p.size();
        c.assign(p, at, end - at);
        at = end + 1;
        if (c.empty()) {
            // A leading backslash starts at the root and a trailing one ends
            // a directory's name; a doubled one names nothing.
            if (first || last) continue;
            return false;
        }
        if (c == ".") continue;
        if (c == "..") {
            if (starts.empty()) return false;
            cur.resize(starts.back());
            starts.pop_back();
            continue;
        }
        if (!valid_name(c)) return false;
        if (component_in(cur, c, entry)) {
            push(entry.data(), entry.size());
        } else if (last && may_be_missing) {
            push(c.data(), c.size());
        } else {
            return false;
        }
        if (!last) {
            struct stat st;
            if (stat(cur.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        }
    }
    host_path = cur;
    return true;
}

int16_t FileServices::find_first(const char* pattern, FindRecord* rec, uint8_t mask) {
    std::memset(rec, 0, sizeof *rec);
    std::string p = pattern ? pattern : "";
    std::size_t cut = p.find_last_of("\\:");
    std::string dir_part = cut == std::string::npos ? "" : p.substr(0, cut + 1);
    std::string wild = cut == std::string::npos ? p : p.substr(cut + 1);
    if (wild.empty()) return -1;
    std::string dir;
    if (!resolve(dir_part.empty() ? "." : dir_part.c_str(), dir, false)) return -1;
    const Names* l = names_in(dir);
    if (l == nullptr) return -1;

    int slot = static_cast<int>(next_serial_ % kSearches);
    Search& s = searches_[slot];
    s.serial = next_serial_++;
    s.dir = dir;
    s.mask = mask;
    s.heap.clear();
    // Entries are weeded out by what the name and the folder's type for it
    // tell before anything is looked at; only a heap is built, nothing is
    // sorted.
    const std::string want = fcb_form(wild);
    bool dirs = (mask & FA_DIRECTORY) != 0;
    for (const Entry& e : l->entries) {
        if (e.type != DT_UNKNOWN && e.type != DT_REG && e.type != DT_LNK && e.type != DT_DIR) continue;
        if (e.type == DT_DIR && !dirs) continue;
        bool match = true;
        for (int i = 0; i < 11 && match; ++i) match = want[i] == '?' || want[i] == e.fcb[i];
        if (!match) continue;
        Candidate c;
        std::memcpy(c.shown, e.shown, sizeof c.shown);
        std::memcpy(c.name, e.name, sizeof c.name);
        s.heap.push_back(c);
    }
    std::make_heap(s.heap.begin(), s.heap.end(), std::greater<Candidate>());
    std::memcpy(rec->reserved, &s.serial, sizeof s.serial);
    rec->reserved[4] = static_cast<uint8_t>(slot);
    return deliver(rec);
}

int16_t FileServices::deliver(FindRecord* rec) {
    uint32_t serial;
    std::memcpy(&serial, rec->reserved, sizeof serial);
    int slot = rec->reserved[4];
    if (slot >= kSearches || searches_[slot].serial != serial || serial == 0) return -1;
    Search& s = searches_[slot];
    while (!s.heap.empty()) {
        std::pop_heap(s.heap.begin(), s.heap.end(), std::greater<Candidate>());
        Candidate c = s.heap.back();
        s.heap.pop_back();
        std::string full = join(s.dir, c.name);
        struct stat st;
        if (stat(full.c_str(), &st) != 0) continue;
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
        FindRecord r;
        std::memset(&r, 0, sizeof r);
        r.attrib = attributes_of(full, st);
        // Hidden, system and directory entries are found only when asked for.
        if ((r.attrib & (FA_HIDDEN | FA_SYSTEM | FA_DIRECTORY)) & ~s.mask) continue;
        stamp(r, st);
        std::memcpy(r.name, c.shown, sizeof r.name);
        std::memcpy(r.reserved, rec->reserved, sizeof r.reserved);
        *rec = r;
        return 0;
    }
    s.heap = std::vector<Candidate>();
    return -1;
}

int16_t FileServices::find_next(FindRecord* rec) { return deliver(rec); }

int16_t FileServices::delete_file(const char* path) {
    std::string host_path;
    if (!resolve(path, host_path, false)) return -1;
    struct stat st;
    if (stat(host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    if (faults.fail_delete) return -1;
    forget_names();
    EndingSignalsHeld held;
    if (::unlink(host_path.c_str()) != 0) return -1;
    forget_unfinished(host_path);
    return 0;
}

int16_t FileServices::open(const char* path, const char* mode) {
    if (mode == nullptr) return -1;
    bool writing = std::strcmp(mode, "wb") == 0;
    if (!writing && std::strcmp(mode, "rb") != 0) return -1;
    int slot = 0;
    while (slot < kHandles && fds_[slot] >= 0) ++slot;
    if (slot == kHandles) return -1;
    if (writing && faults.fail_create) return -1;
    std::string host_path;
    if (!resolve(path, host_path, writing)) return -1;
    if (writing) forget_names();  // what this makes is seen at once

    // Whatever the name is gets looked at before anything is opened, and the
    // open itself cannot wait (O_NONBLOCK): a FIFO or a device under the name
    // never holds the program up.  What was opened is checked again.
    struct stat before;
    bool exists = (writing ? lstat(host_path.c_str(), &before) : stat(host_path.c_str(), &before)) == 0;
    if (!exists && (!writing || errno != ENOENT)) return -1;
    if (exists && !S_ISREG(before.st_mode)) return -1;
    int fd;
    bool made = false;
    if (!exists) {
        EndingSignalsHeld held;
        fd = ::open(host_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) note_unfinished(host_path);
        made = fd >= 0;
    } else {
        fd = ::open(host_path.c_str(), (writing ? O_WRONLY | O_NOFOLLOW : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) return -1;
    struct stat st;
    bool same = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                (!exists || (st.st_dev == before.st_dev && st.st_ino == before.st_ino));
    if (!same || (exists && writing && ftruncate(fd, 0) != 0)) {
        ::close(fd);
        if (made) {
            EndingSignalsHeld held;
            ::unlink(host_path.c_str());
            forget_unfinished(host_path);
        }
        return -1;
    }
    if (exists && writing) {
        // Emptied: a leftover of an earlier save that this one takes over.
        EndingSignalsHeld held;
        note_unfinished(host_path);
    }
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

int16_t FileServices::close(int16_t handle) {
    if (handle < 0 || handle >= kHandles || fds_[handle] < 0) return -1;
    int r = ::close(fds_[handle]);
    fds_[handle] = -1;
    step("close", paths_[handle]);
    return r == 0 && !faults.fail_close ? 0 : -1;
}

int16_t FileServices::rename(const char* from, const char* to) {
    std::string a, b;
    if (!resolve(from, a, false) || !resolve(to, b, true)) return -1;
    if (faults.fail_rename) return -1;
    struct stat st;
    if (lstat(a.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;

    // What is replaced: a regular file keeps its permission bits; a link has
    // the file it points to replaced and stays a link.  Anything else stays.
    std::string dest = b;
    mode_t mode = default_mode();
    if (lstat(b.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            dest = link_target(b);
            if (dest.empty() || stat(dest.c_str(), &st) != 0) return -1;
        }
        if (!S_ISREG(st.st_mode)) return -1;
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return -1;
    }
    if (chmod(a.c_str(), mode) != 0) return -1;
    forget_names();
    step("rename", a);
    int error;
    {
        EndingSignalsHeld held;
        if (::rename(a.c_str(), dest.c_str()) == 0) {
            forget_unfinished(a);
            forget_unfinished(dest);  // what is there now is a finished file
            return 0;
        }
        error = errno;
    }
    if (error != EXDEV) return -1;
    {
        // The link leads onto another file system: the bytes go beside the
        // file first, and the copy takes its place there.
        std::string copy = copy_beside(a, dest, mode);
        if (copy.empty()) return -1;
        EndingSignalsHeld held;
        bool moved = ::rename(copy.c_str(), dest.c_str()) == 0;
        ::unlink(moved ? a.c_str() : copy.c_str());
        forget_unfinished(copy);
        if (moved) forget_unfinished(a), forget_unfinished(dest);
        return moved ? 0 : -1;
    }
}

}  // namespace host
