// Saving through a temporary name: the files made for a save noted until
// they are put in place, the rename that puts them there, and deleting.
#include "platform/host/pc/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/host/pc/files_internal.h"

namespace host {

namespace files_detail {

// The files made by "wb" that are not yet renamed or deleted, in plain
// storage that a signal handler can read.  A path is written before its slot
// is marked used; the ending signals are held off while a slot changes, so a
// handler never sees a file made but not yet noted, or renamed but still
// noted.
constexpr int kUnfinished = 8;
char g_unfinished[kUnfinished][PATH_MAX];
volatile sig_atomic_t g_unfinished_used[kUnfinished];

EndingSignalsHeld::EndingSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

EndingSignalsHeld::~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

void note_unfinished(const std::string& path) {
    if (path.size() >= PATH_MAX) return;
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < kUnfinished; ++k) {
            if (g_unfinished_used[k]) continue;
            std::memcpy(g_unfinished[k], path.c_str(), path.size() + 1);
            g_unfinished_used[k] = 1;
            return;
        }
        // All taken: a slot whose file has gone by other means (its folder
        // removed, say) is free again.
        struct stat st;
        for (int k = 0; k < kUnfinished; ++k)
            if (lstat(g_unfinished[k], &st) != 0 && errno == ENOENT) g_unfinished_used[k] = 0;
    }
}

void forget_unfinished(const std::string& path) {
    for (int k = 0; k < kUnfinished; ++k) {
        if (g_unfinished_used[k] && path == g_unfinished[k]) g_unfinished_used[k] = 0;
    }
}

}  // namespace files_detail

using namespace files_detail;

namespace {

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

// Whether two host paths are one entry of one folder (not two names of one
// file): the same name in the same folder, however each path reaches it.
bool same_entry(const std::string& x, const std::string& y) {
    auto split = [](const std::string& p, std::string& dir, std::string& name) {
        std::size_t slash = p.rfind('/');
        dir = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
        name = slash == std::string::npos ? p : p.substr(slash + 1);
    };
    std::string xd, xn, yd, yn;
    split(x, xd, xn);
    split(y, yd, yn);
    struct stat a, b;
    if (xn != yn || stat(xd.c_str(), &a) != 0 || stat(yd.c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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

int FileServices::make_new(const std::string& host_path) {
    // A file under the name (a leftover of an earlier save, or a hard link,
    // another name of a file elsewhere) only loses the name: it is never
    // opened, emptied or written.  The new file is made where the name was,
    // exclusively and not through a link, and keeps the permission bits of
    // the file it stands in for.
    struct stat before;
    mode_t mode = 0600;
    if (lstat(host_path.c_str(), &before) == 0) {
        if (!changeable(before)) return -1;
        mode = before.st_mode & 0777;
        EndingSignalsHeld held;
        if (::unlink(host_path.c_str()) != 0) return -1;
        forget_unfinished(host_path);
    } else if (errno != ENOENT) {
        return -1;
    }
    EndingSignalsHeld held;
    int fd = ::open(host_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    note_unfinished(host_path);
    if (mode != 0600 && fchmod(fd, mode) != 0) {
        ::close(fd);
        ::unlink(host_path.c_str());
        forget_unfinished(host_path);
        return -1;
    }
    return fd;
}

int16_t FileServices::delete_file(const char* path) {
    // Names that change the folder are looked up in it as it is now (see
    // open), and what changes is seen at once.
    forget_names();
    std::string host_path;
    if (!resolve(path, host_path, false)) return -1;
    struct stat st;
    if (stat(host_path.c_str(), &st) != 0 || !changeable(st)) return -1;
    if (faults.fail_delete) return -1;
    forget_names();
    EndingSignalsHeld held;
    if (::unlink(host_path.c_str()) != 0) return -1;
    forget_unfinished(host_path);
    return 0;
}

int16_t FileServices::rename(const char* from, const char* to) {
    forget_names();  // looked up in the folder as it is now (see open)
    std::string a, b;
    if (!resolve(from, a, false) || !resolve(to, b, true)) return -1;
    if (faults.fail_rename) return -1;
    struct stat st;
    if (lstat(a.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    mode_t from_mode = st.st_mode & 07777;
    dev_t from_dev = st.st_dev;
    ino_t from_ino = st.st_ino;

    // What is replaced: a regular file keeps its permission bits; a link has
    // the file it points to replaced and stays a link.  Anything else stays.
    std::string dest = b;
    mode_t mode = default_mode();
    if (lstat(b.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            dest = link_target(b);
            if (dest.empty() || stat(dest.c_str(), &st) != 0) return -1;
        }
        if (!changeable(st)) return -1;
        mode = st.st_mode & 07777;
        if (st.st_dev == from_dev && st.st_ino == from_ino && !same_entry(a, dest)) {
            // Two names of one file, for which the host's rename does
            // nothing: the file is in place already, and the name renamed
            // from goes.
            forget_names();
            EndingSignalsHeld held;
            if (::unlink(a.c_str()) != 0) return -1;
            forget_unfinished(a);
            return 0;
        }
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
    // Not moved: the file keeps its own bits, under any other name it has
    // too; onto another file system only its bytes go.
    chmod(a.c_str(), from_mode);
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
