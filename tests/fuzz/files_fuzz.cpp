// Fuzzing the host file services on a folder of awkward names: symbolic
// links (a chain, one onto another file system, one to a read-only file, one
// that leads nowhere), a read-only file, a hard link, a directory and a FIFO
// under file names, and leftover temporary files (a plain one, one that is
// another name of a file kept elsewhere, one that is a link).  Any sequence
// of saves the way opt_save makes them (a temporary name written, closed and
// renamed over the name, deleted when anything failed), with the disk
// failing at any step or losing or spoiling what it says it wrote, reads,
// deletes, plain renames and a save cut short by an ending signal.
//
// Checked after every operation against a model of both folders (every
// entry's kind, bytes, permission bits and link target):
// - a disk that loses or spoils bytes still reports them all written, and
//   the file holds what landed;
// - a save succeeds exactly when the rules let it: the temporary name is made
//   new (a leftover under it only loses the name, and a link, a directory, a
//   FIFO or a read-only file there refuses it), and the rename replaces a
//   writable plain file keeping its permission bits, or through a link
//   (across file systems too) the file the link finally names, leaving the
//   link; a read-only file, a directory, a FIFO or a link that leads
//   nowhere stays; a new name gets the umask's bits;
// - nothing else in either folder changes: no file is written through a
//   link or another name, and no temporary file is left behind;
// - a read gives a plain file's bytes (through links) and nothing else
//   opens; a delete removes only a writable plain file's name (a link's
//   own); a save cut short by a signal leaves no temporary file;
// - no handle stays open.
#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/host/pc/machine.h"
#include "platform/platform.h"
#include "support/scripted_machine.h"

namespace {

// An entry as the model and the snapshot of the folders see it.
struct Entry {
    enum Kind { FILE_, LINK, DIR, FIFO } kind = FILE_;
    std::string bytes;  // a file's
    mode_t mode = 0;    // a file's permission bits
    std::string to;     // a link's target, as a key
    bool operator==(const Entry& o) const {
        return kind == o.kind && bytes == o.bytes && mode == o.mode && to == o.to;
    }
};
// Every entry by key: "A.DAT", "KEEP/HARD.DAT", "@far/F.DAT"; and, for the
// model, which names are one file (hard links): a chmod of one is a chmod
// of all.
struct World : std::map<std::string, Entry> {
    std::map<std::string, int> file_of;
    void forget(const std::string& key) {
        erase(key);
        file_of.erase(key);
    }
    bool same(const World& o) const {
        return static_cast<const std::map<std::string, Entry>&>(*this) == o;
    }
};

void remove_tree(const std::string& dir);

struct Places {
    std::string base, far;
    Places() {
        const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        base = std::string(shm) + "/files_fuzz." + std::to_string(getpid());
        far = "/tmp/files_fuzz_far." + std::to_string(getpid());  // another file system than /dev/shm
    }
    ~Places();
    std::string host(const std::string& key) const {
        return key.compare(0, 5, "@far/") == 0 ? far + "/" + key.substr(5) : base + "/" + key;
    }
};

Places::~Places() {
    remove_tree(base);
    remove_tree(far);
}

const Places& places() {
    static Places p;
    return p;
}

void put_file(const std::string& path, const std::string& bytes, mode_t mode) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    CHECK(fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    close(fd);
    CHECK(chmod(path.c_str(), mode) == 0);
}

// Reads one folder into the world, under a key prefix.
void snapshot_dir(const Places& p, const std::string& prefix, World& w) {
    std::string dir = prefix.empty() ? p.base : prefix == "@far/" ? p.far : p.base + "/" + prefix.substr(0, prefix.size() - 1);
    DIR* d = opendir(dir.c_str());
    CHECK(d != nullptr);
    std::vector<std::string> subdirs;
    while (const dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string path = dir + "/" + name, key = prefix + name;
        struct stat st;
        CHECK(lstat(path.c_str(), &st) == 0);
        Entry en;
        if (S_ISLNK(st.st_mode)) {
            char buf[4096];
            ssize_t n = readlink(path.c_str(), buf, sizeof buf);
            CHECK(n > 0);
            std::string to(buf, static_cast<size_t>(n));
            en.kind = Entry::LINK;
            en.to = to.compare(0, p.far.size() + 1, p.far + "/") == 0 ? "@far/" + to.substr(p.far.size() + 1)
                                                                      : prefix + to;
        } else if (S_ISDIR(st.st_mode)) {
            en.kind = Entry::DIR;
            if (prefix.empty() && name == "KEEP") subdirs.push_back(name);
        } else if (S_ISFIFO(st.st_mode)) {
            en.kind = Entry::FIFO;
        } else {
            CHECK(S_ISREG(st.st_mode));
            en.mode = st.st_mode & 07777;
            int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            CHECK(fd >= 0);
            char buf[4096];
            ssize_t n;
            while ((n = read(fd, buf, sizeof buf)) > 0) en.bytes.append(buf, static_cast<size_t>(n));
            close(fd);
        }
        w[key] = en;
    }
    closedir(d);
    for (const std::string& s : subdirs) snapshot_dir(p, s + "/", w);
}

World snapshot(const Places& p) {
    World w;
    snapshot_dir(p, "", w);
    snapshot_dir(p, "@far/", w);
    return w;
}

// Removes a folder and everything in it (no links are followed).
void remove_tree(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return;
    while (const dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string path = dir + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) remove_tree(path);
        else unlink(path.c_str());
    }
    closedir(d);
    rmdir(dir.c_str());
}

// The awkward folder, made afresh; some entries only as the input says.
World make_tree(const Places& p, uint8_t how) {
    remove_tree(p.base);
    remove_tree(p.far);
    CHECK(mkdir(p.base.c_str(), 0755) == 0 && mkdir(p.far.c_str(), 0755) == 0);
    CHECK(mkdir((p.base + "/KEEP").c_str(), 0755) == 0 && mkdir((p.base + "/DIR.DAT").c_str(), 0755) == 0);
    CHECK(mkfifo((p.base + "/FIFO.DAT").c_str(), 0644) == 0);
    put_file(p.base + "/A.DAT", "a's bytes", 0640);
    put_file(p.base + "/RO.DAT", "read-only", 0444);
    put_file(p.base + "/T.DAT", "linked", 0604);
    put_file(p.base + "/KEEP/HARD.DAT", "kept elsewhere", 0644);
    CHECK(link((p.base + "/KEEP/HARD.DAT").c_str(), (p.base + "/HARD.DAT").c_str()) == 0);
    put_file(p.base + "/KEEP/LEFT.DAT", "another name's", 0644);
    put_file(p.far + "/F.DAT", "far away", 0660);
    put_file(p.far + "/RO.DAT", "far and read-only", 0440);
    put_file(p.far + "/TLINK.DAT", "behind a leftover link", 0644);
    put_file(p.far + "/RFSAVE0.$$$", "somebody's leftover", 0644);
    CHECK(symlink("T.DAT", (p.base + "/LINK.DAT").c_str()) == 0);
    CHECK(symlink("LINK.DAT", (p.base + "/CHAIN.DAT").c_str()) == 0);
    CHECK(symlink((p.far + "/F.DAT").c_str(), (p.base + "/FAR.DAT").c_str()) == 0);
    CHECK(symlink((p.far + "/RO.DAT").c_str(), (p.base + "/FARRO.DAT").c_str()) == 0);
    CHECK(symlink("NOWHERE.DAT", (p.base + "/DANGLE.DAT").c_str()) == 0);
    // Leftovers under the temporary names.
    if (how & 1) put_file(p.base + "/T1.$$$", "leftover", 0600);
    if (how & 2) CHECK(link((p.base + "/KEEP/LEFT.DAT").c_str(), (p.base + "/T2.$$$").c_str()) == 0);
    if (how & 4) CHECK(symlink((p.far + "/TLINK.DAT").c_str(), (p.base + "/T3.$$$").c_str()) == 0);
    if (how & 8) put_file(p.base + "/B.DAT", "b was there", 0600);
    World w = snapshot(p);
    w.file_of["HARD.DAT"] = w.file_of["KEEP/HARD.DAT"] = 1;
    if (how & 2) w.file_of["T2.$$$"] = w.file_of["KEEP/LEFT.DAT"] = 2;
    return w;
}

const char* const kNames[] = {"A.DAT",    "B.DAT",   "RO.DAT",  "LINK.DAT", "CHAIN.DAT", "FAR.DAT",
                              "FARRO.DAT", "DANGLE.DAT", "DIR.DAT", "FIFO.DAT", "HARD.DAT",  "T.DAT",
                              "T1.$$$",   "T2.$$$",  "T3.$$$"};
constexpr unsigned kNameCount = sizeof kNames / sizeof kNames[0];

// What a name finally leads to, following links (at most a few deep); ""
// when it leads nowhere.
std::string follow(const World& w, std::string key) {
    for (int hops = 0; hops < 8; ++hops) {
        auto it = w.find(key);
        if (it == w.end()) return "";
        if (it->second.kind != Entry::LINK) return key;
        key = it->second.to;
    }
    return "";
}

bool writable_file(const World& w, const std::string& key) {
    auto it = w.find(key);
    return it != w.end() && it->second.kind == Entry::FILE_ && (it->second.mode & S_IWUSR);
}

mode_t umask_bits() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The model of dos_open(temp, "wb"): the name made new.
bool model_create(World& w, const std::string& temp) {
    auto it = w.find(temp);
    mode_t mode = 0600;
    if (it != w.end()) {
        if (!writable_file(w, temp)) return false;  // a link, directory, FIFO or read-only file
        mode = it->second.mode;
    }
    Entry e;
    e.mode = mode;
    w.forget(temp);  // a file under the name only loses it
    w[temp] = e;
    return true;
}

// The model of dos_rename(from, to).
bool model_rename(World& w, const std::string& from, const std::string& to) {
    auto f = w.find(from);
    if (f == w.end() || f->second.kind != Entry::FILE_) return false;
    std::string dest = to;
    mode_t mode = umask_bits();
    auto t = w.find(to);
    if (t != w.end()) {
        if (t->second.kind == Entry::LINK) dest = follow(w, to);
        if (dest.empty() || !writable_file(w, dest)) return false;
        mode = w[dest].mode;
    }
    if (from == dest) return true;
    Entry moved = f->second;
    moved.mode = mode;
    bool far = dest.compare(0, 5, "@far/") == 0;
    auto group = w.file_of.find(from);
    int file = group == w.file_of.end() ? 0 : group->second;
    // On one file system the file itself moves, with the bits it was
    // given: its other names have them too.  Onto another only its bytes
    // go, and the file stays as it was under its other names.
    if (file && !far) {
        for (auto& g : w.file_of) {
            if (g.second == file) w[g.first].mode = mode;
        }
    }
    w.forget(from);
    w.forget(dest);
    w[dest] = moved;
    if (file && !far) w.file_of[dest] = file;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Places& p = places();
    ByteReader in(data, size);
    World model = make_tree(p, in.u8());
    host::ScriptedMachine sm(p.base);
    sm.recording = false;
    host::FileFaults& faults = sm.pc().files.faults;

    for (int ops = 0; !in.done() && ops < 24; ++ops) {
        uint8_t op = in.u8() % 6;
        std::string name = kNames[in.below(kNameCount)];
        std::string other = kNames[in.below(kNameCount)];
        switch (op) {
        case 0:
        case 1: {  // a save as opt_save makes one, the disk failing at one step or none
            std::string temp = other;
            std::string bytes(in.u8() % 64, static_cast<char>('a' + ops));
            uint8_t fault = in.u8() % 8;
            faults = host::FileFaults();
            faults.fail_create = fault == 1;
            faults.write_budget = fault == 2 ? static_cast<int>(bytes.size() / 2) : -1;
            faults.fail_close = fault == 3;
            faults.fail_rename = fault == 4;
            // A disk that says every byte was written: only the first third
            // lands, or all with bits flipped.
            faults.lost_after = fault == 5 ? static_cast<long>(bytes.size() / 3) : -1;
            faults.garbled = fault == 6 ? static_cast<uint8_t>(1 + ops) : 0;
            bool short_write = fault == 2 && !bytes.empty();
            std::string landed = fault == 5 ? bytes.substr(0, bytes.size() / 3) : bytes;
            for (char& c : landed) c = static_cast<char>(c ^ faults.garbled);

            World want = model;
            bool made = !faults.fail_create && model_create(want, temp);
            bool saved = false;
            if (made) {
                want[temp].bytes = short_write ? bytes.substr(0, bytes.size() / 2) : landed;
                saved = !short_write && !faults.fail_close && !faults.fail_rename && model_rename(want, temp, name);
                if (!saved) want.forget(temp);  // the caller deletes it
            }

            int16_t h = dos_open(temp.c_str(), "wb");
            CHECK((h >= 0) == made);
            bool ok = false;
            if (h >= 0) {
                uint16_t n = dos_write(h, bytes.data(), static_cast<uint16_t>(bytes.size()));
                bool closed = dos_close(h) == 0;
                ok = n == bytes.size() && closed && dos_rename(temp.c_str(), name.c_str()) == 0;
                faults = host::FileFaults();
                if (!ok) CHECK(delete_file(temp.c_str()) == 0);
            }
            faults = host::FileFaults();
            if (ok != saved) {
                fprintf(stderr, "save of %s through %s: %s, the rules say %s\n", name.c_str(), temp.c_str(),
                        ok ? "saved" : "failed", saved ? "saved" : "failed");
                finding("a save went against the rules");
            }
            model = want;
            break;
        }
        case 2: {  // a read, through links
            std::string at = follow(model, name);
            bool file = !at.empty() && model[at].kind == Entry::FILE_;
            int16_t h = dos_open(name.c_str(), "rb");
            CHECK((h >= 0) == file);
            if (h >= 0) {
                char buf[128];
                uint16_t n = dos_read(h, buf, sizeof buf);
                CHECK(std::string(buf, n) == model[at].bytes);
                CHECK(dos_close(h) == 0);
            }
            break;
        }
        case 3: {  // a delete: a writable plain file's name, a link's own
            std::string at = follow(model, name);
            bool gone = !at.empty() && writable_file(model, at);
            CHECK((delete_file(name.c_str()) == 0) == gone);
            if (gone) model.forget(name);
            break;
        }
        case 4: {  // a rename of one name onto another
            World want = model;
            bool renamed = model_rename(want, name, other);
            CHECK((dos_rename(name.c_str(), other.c_str()) == 0) == renamed);
            model = want;
            break;
        }
        default: {  // a save cut short by an ending signal: its temporary file goes
            std::string temp = other;
            World want = model;
            bool made = model_create(want, temp);
            int16_t h = dos_open(temp.c_str(), "wb");
            CHECK((h >= 0) == made);
            if (h >= 0) {
                dos_write(h, "cut short", 9);
                host::FileServices::remove_unfinished();
                want.forget(temp);
                dos_close(h);
                host::FileServices::remove_unfinished();  // nothing more
            }
            model = want;
            break;
        }
        }
        CHECK(sm.pc().files.open_handles() == 0);
        World now = snapshot(p);
        if (!now.same(model)) {
            for (const auto& e : model) {
                auto it = now.find(e.first);
                if (it == now.end()) fprintf(stderr, "%s: gone\n", e.first.c_str());
                else if (!(it->second == e.second)) fprintf(stderr, "%s: changed (%s, %o)\n", e.first.c_str(), it->second.bytes.c_str(), it->second.mode);
            }
            for (const auto& e : now) {
                if (!model.count(e.first)) fprintf(stderr, "%s: new\n", e.first.c_str());
            }
            fprintf(stderr, "after operation %u on %s and %s\n", op, name.c_str(), other.c_str());
            finding("the folders are not what the rules say");
        }
    }
    return 0;
}
