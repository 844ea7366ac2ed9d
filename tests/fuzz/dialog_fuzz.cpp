// Fuzzing the dialogs of the user-interface library on the scripted machine.
//
// The input picks a dialog and its arguments (within each dialog's
// preconditions), fills the current directory with files and directories of
// any names, and then drives the dialog: keys, pointer movements, buttons,
// disk faults, each at a poll a few polls after the one before.  When the
// input runs out, the buttons are let go and Escape and E are typed in turn
// (Enter for the menu bar), which ends every dialog and every question in
// it.  Checked: nothing is overrun (AddressSanitizer, with every caller's
// buffer on the heap at its exact size), the dialog returns, its result is in
// range, the screen is as before, no window or file is left open, and a
// dialog that saved or deleted nothing left the files as they were.
//
// Speed: every run of a process works in one folder of its own on tmpfs.  A
// run's entries are made from what the previous run left by creating and
// removing only the difference, and inotify tells which entries the dialog
// touched, so only those are checked and put back after a run.  The scripted
// machine keeps no record of calls.
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "mouse/mouse.h"
#include "support/fresh_start.h"
#include "support/scripted_machine.h"
#include "screen/screen.h"
#include "ui/alloc.h"
#include "ui/filedlg.h"
#include "ui/filesel.h"
#include "ui/input.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "ui/window.h"

namespace {

struct Bytes {
    const uint8_t* p;
    size_t n;
    uint8_t next() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    uint16_t next16() { return static_cast<uint16_t>(next() | next() << 8); }
    int in(int lo, int hi) { return lo + next() % (hi - lo + 1); }
    std::string text(size_t most) {
        size_t len = next() % (most + 1);
        std::string s;
        for (size_t i = 0; i < len; ++i) {
            uint8_t c = next();
            s.push_back(static_cast<char>(c == 0 ? 1 : c));
        }
        return s;
    }
};

// One scripted step, as plain data: what happens and at which poll.
struct Step {
    enum Kind : uint8_t { KEY, MOUSE_TO, BUTTONS, FAULTS } kind;
    uint64_t at;
    uint16_t a, b;
};

// The scripted machine with the fuzzer's steps in a plain list (no map of
// callables to build for every run), which ends the dialog once they are
// spent.
class FuzzMachine : public host::ScriptedMachine {
public:
    explicit FuzzMachine(const std::string& dir) : host::ScriptedMachine(dir) {}
    uint16_t end_keys[2] = {KEY_ESC, 0x1245};  // Esc, E
    std::vector<Step> steps;  // in the order of their polls

    void poll(Poll what) override {
        host::ScriptedMachine::poll(what);
        while (next_ < steps.size() && steps[next_].at <= polls()) take(steps[next_++]);
        if (next_ == steps.size()) wind_up();
    }
    void wait_for_key() override {
        // A step still to come arrives with a later poll.
        if (next_ == steps.size()) wind_up();
    }

private:
    void take(const Step& s) {
        host::Machine& m = pc();
        switch (s.kind) {
        case Step::KEY: m.keyboard.push(s.a); break;
        case Step::MOUSE_TO: m.mouse.move_to(s.a, s.b); break;
        case Step::BUTTONS: m.mouse.set_buttons(s.a); break;
        case Step::FAULTS:
            m.files.faults.write_budget = (s.a & 1) ? (s.a >> 4) : -1;
            m.files.faults.fail_create = s.a & 2;
            m.files.faults.fail_rename = s.a & 4;
            m.files.faults.fail_close = s.a & 8;
            break;
        }
    }
    void wind_up() {
        pc().mouse.set_buttons(0);
        if (pc().keyboard.empty()) pc().keyboard.push(end_keys[turn_++ % 2]);
    }
    size_t next_ = 0;
    unsigned turn_ = 0;
};

// The entries a run puts in its folder, in the order they are made, so that
// a directory always comes before what it holds.  Plain data, kept from run
// to run without the heap: libFuzzer takes a run that ends with more blocks
// allocated than freed for a possible leak and runs it again.
struct Node {
    int16_t parent = -1;  // the directory holding it; -1 the root
    bool dir = false;
    uint8_t name_len = 0, bytes_len = 0;
    char name[12] = {};
    char bytes[7] = {};  // a file's contents
    bool same_as(const Node& o) const {
        if (parent != o.parent || dir != o.dir || name_len != o.name_len || bytes_len != o.bytes_len) return false;
        for (int i = 0; i < name_len; ++i) {
            if (name[i] != o.name[i]) return false;
        }
        for (int i = 0; i < bytes_len; ++i) {
            if (bytes[i] != o.bytes[i]) return false;
        }
        return true;
    }
};

struct Tree {
    static constexpr int kMost = 150;
    Node nodes[kMost];
    int count = 0;
    int16_t dirs[kMost];  // the directories among them
    int dir_count = 0;

    // The path of node i below the root, components joined by `sep`.
    std::string path(int i, char sep) const {
        std::string up = nodes[i].parent < 0 ? std::string() : path(nodes[i].parent, sep) + sep;
        return up + std::string(nodes[i].name, nodes[i].name_len);
    }
};

// What a folder holds, by path ('/' between components): directories, and
// files with their bytes.  Only for the rare runs that changed the folder.
using Listing = std::map<std::string, std::string>;
const char kDirMark[] = "<dir>";

Listing listing_of(const Tree& t) {
    Listing out;
    for (int i = 0; i < t.count; ++i) {
        const Node& n = t.nodes[i];
        out[t.path(i, '/')] = n.dir ? kDirMark : std::string(n.bytes, n.bytes_len);
    }
    return out;
}

// The folder on tmpfs that every run of this process works in.  Each run's
// tree is made from the last one's by removing the entries after the part
// the two have in common and making the new ones.  inotify tells which
// entries the dialog touched: only those are checked against the tree and
// put back, since an entry with no event is as it was made.  An event this
// cannot place (on a directory, a watch lost, the queue overflowed), or no
// inotify at all, has the whole folder read back, compared and remade.
//
// DIALOG_FUZZ_FOLDER=whole takes that path after every run that changed
// anything; DIALOG_FUZZ_FOLDER=both takes the touched entries' path and
// also reads the whole folder back before and after, and finds it a fault
// when the two disagree.
class Folder {
public:
    Folder() {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        snprintf(root_, sizeof root_, "%s/dialog_fuzz.%d", base, static_cast<int>(getpid()));
        if (const char* how = getenv("DIALOG_FUZZ_FOLDER")) {
            whole_always_ = strcmp(how, "whole") == 0;
            both_ = strcmp(how, "both") == 0;
        }
        wipe();  // left by an earlier process of this number
        if (mkdir(root_, 0777) != 0 && errno != EEXIST) finding("cannot make the fuzzing folder");
        events_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        blind_ = events_ < 0;
        root_watch_ = watch(root_);
    }
    ~Folder() {
        wipe();
        rmdir(root_);
        if (events_ >= 0) close(events_);
    }
    const char* root() const { return root_; }

    // Makes the folder hold exactly `want`.
    void become(const Tree& want) {
        int common = 0;
        while (common < kept_.count && common < want.count && kept_.nodes[common].same_as(want.nodes[common])) ++common;
        char path[kPathMost];
        for (int i = kept_.count - 1; i >= common; --i) {  // what a directory holds comes after it
            host_path(kept_, i, path);
            if ((kept_.nodes[i].dir ? rmdir(path) : unlink(path)) != 0) finding("cannot remove an entry");
        }
        for (int i = common; i < want.count; ++i) {
            const Node& n = want.nodes[i];
            host_path(want, i, path);
            watch_of_[i] = -1;
            if (n.dir) {
                if (mkdir(path, 0777) != 0) finding("cannot make a directory");
                watch_of_[i] = watch(path);
            } else {
                make_file(path, n);
            }
        }
        bool made = common < kept_.count || common < want.count;
        kept_ = want;
        if (made) drain();  // forget what that did
    }

    // After a run: if the dialog was to leave the files alone, that it did;
    // then the folder holds the tree again.
    void settle(bool may_change) {
        look();
        if (!whole_ && touched_count_ == 0) return;
        if (whole_ || whole_always_) {
            if (!may_change) CHECK(read_back() == listing_of(kept_));
            wipe();
            return;
        }
        if (!may_change) {
            bool same = true;
            for (int k = 0; k < touched_count_ && same; ++k) same = as_kept(touched_[k]);
            if (both_) CHECK(same == (read_back() == listing_of(kept_)));
            if (!same) finding("a dialog that saved or deleted nothing changed the files");
        }
        char path[kPathMost];
        for (int k = 0; k < touched_count_; ++k) {
            const Node* n = entry_at(touched_[k], path);
            if ((n && n->dir) || (unlink(path) != 0 && errno != ENOENT)) {
                wipe();  // not a plain file: the dialogs make no directories
                return;
            }
            if (n) make_file(path, *n);
        }
        drain();  // that was the harness, not the dialog
        if (both_) CHECK(read_back() == listing_of(kept_));
    }

    // What the folder holds, read from the disk.
    Listing read_back() const {
        Listing out;
        scan_into(out, "");
        return out;
    }

    // Removes everything in the folder; the next run makes its tree afresh.
    void wipe() {
        Listing all = read_back();
        for (auto it = all.rbegin(); it != all.rend(); ++it) {  // what a directory holds sorts after it
            std::string path = std::string(root_) + "/" + it->first;
            if ((it->second == kDirMark ? rmdir(path.c_str()) : unlink(path.c_str())) != 0)
                finding("cannot remove an entry");
        }
        kept_.count = kept_.dir_count = 0;
        drain();
    }

private:
    static constexpr uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                         IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;
    static constexpr size_t kPathMost = 8192;
    static constexpr int kUnwatched = -2;

    // A name an event named, in the directory node `dir` (-1 the root).
    struct Touched {
        int16_t dir;
        uint8_t len;
        char name[NAME_MAX];
    };
    static constexpr int kTouchedMost = 64;

    int watch(const char* path) {
        int wd = events_ < 0 ? -1 : inotify_add_watch(events_, path, kChanges);
        if (wd < 0) blind_ = true;
        return wd;
    }

    // The directory node a watch is on: -1 the root, kUnwatched none.
    int dir_of(int wd) const {
        if (wd == root_watch_) return -1;
        for (int k = 0; k < kept_.dir_count; ++k) {
            if (watch_of_[kept_.dirs[k]] == wd) return kept_.dirs[k];
        }
        return kUnwatched;
    }

    // Reads the events so far into the touched names, or whole_ for an
    // event that names no entry of a watched directory.
    void look() {
        touched_count_ = 0;
        whole_ = blind_;
        alignas(struct inotify_event) char buf[4096];
        ssize_t got;
        while (events_ >= 0 && (got = read(events_, buf, sizeof buf)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const struct inotify_event*>(buf + at);
                at += static_cast<ssize_t>(sizeof *e + e->len);
                int dir = dir_of(e->wd);
                if (e->mask & IN_IGNORED) {
                    if (dir != kUnwatched) whole_ = true;  // a watch of the tree's lost
                } else if ((e->mask & (IN_Q_OVERFLOW | IN_ISDIR)) || e->len == 0 || dir == kUnwatched) {
                    whole_ = true;
                } else {
                    note(static_cast<int16_t>(dir), e->name, strnlen(e->name, e->len));
                }
            }
        }
    }

    void note(int16_t dir, const char* name, size_t len) {
        for (int k = 0; k < touched_count_; ++k) {
            const Touched& t = touched_[k];
            if (t.dir == dir && t.len == len && memcmp(t.name, name, len) == 0) return;
        }
        if (touched_count_ == kTouchedMost || len == 0 || len > NAME_MAX) {
            whole_ = true;
            return;
        }
        Touched& t = touched_[touched_count_++];
        t.dir = dir;
        t.len = static_cast<uint8_t>(len);
        memcpy(t.name, name, len);
    }

    // Forgets the events so far: the harness's own.
    void drain() {
        alignas(struct inotify_event) char buf[4096];
        while (events_ >= 0 && read(events_, buf, sizeof buf) > 0) {
        }
    }

    // The tree's entry for a touched name, or null; its host path into `path`.
    const Node* entry_at(const Touched& t, char* path) const {
        size_t at = t.dir < 0 ? strlen(strcpy(path, root_)) : host_path(kept_, t.dir, path);
        path[at++] = '/';
        memcpy(path + at, t.name, t.len);
        path[at + t.len] = '\0';
        for (int i = 0; i < kept_.count; ++i) {
            const Node& n = kept_.nodes[i];
            if (n.parent == t.dir && n.name_len == t.len && memcmp(n.name, t.name, t.len) == 0) return &n;
        }
        return nullptr;
    }

    // Whether a touched name is on the disk as the tree has it: absent, a
    // directory, or a file of exactly its bytes.
    bool as_kept(const Touched& t) const {
        char path[kPathMost];
        const Node* n = entry_at(t, path);
        struct stat st;
        if (lstat(path, &st) != 0) return errno == ENOENT && !n;
        if (!n) return false;
        if (n->dir) return S_ISDIR(st.st_mode);
        if (!S_ISREG(st.st_mode) || st.st_size != n->bytes_len) return false;
        int fd = open(path, O_RDONLY | O_CLOEXEC);
        char bytes[sizeof n->bytes + 1];
        ssize_t got = fd < 0 ? -1 : read(fd, bytes, sizeof bytes);
        if (fd >= 0) close(fd);
        return got == n->bytes_len && memcmp(bytes, n->bytes, n->bytes_len) == 0;
    }

    static void make_file(const char* path, const Node& n) {
        int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 || write(fd, n.bytes, n.bytes_len) != n.bytes_len) finding("cannot write a file");
        close(fd);
    }

    // root/parent/.../name into out, without the heap.
    size_t host_path(const Tree& t, int i, char* out) const {
        size_t at = t.nodes[i].parent < 0 ? strlen(strcpy(out, root_)) : host_path(t, t.nodes[i].parent, out);
        out[at++] = '/';
        memcpy(out + at, t.nodes[i].name, t.nodes[i].name_len);
        at += t.nodes[i].name_len;
        out[at] = '\0';
        return at;
    }

    void scan_into(Listing& out, const std::string& rel) const {
        std::string dir = rel.empty() ? std::string(root_) : std::string(root_) + "/" + rel;
        DIR* d = opendir(dir.c_str());
        if (!d) return;
        while (struct dirent* de = readdir(d)) {
            std::string name = de->d_name;
            if (name == "." || name == "..") continue;
            std::string sub = rel.empty() ? name : rel + "/" + name;
            std::string path = std::string(root_) + "/" + sub;
            struct stat st;
            if (lstat(path.c_str(), &st) != 0) continue;
            std::string& bytes = out[sub];
            if (S_ISDIR(st.st_mode)) {
                bytes = kDirMark;
                scan_into(out, sub);
            } else if (S_ISREG(st.st_mode)) {
                int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
                char buf[4096];
                ssize_t n;
                while (fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
                if (fd >= 0) close(fd);
            } else {
                bytes = "<not a file>";
            }
        }
        closedir(d);
    }

    char root_[64];
    int events_ = -1;
    bool blind_ = false;  // no inotify, or out of watches
    bool whole_always_ = false, both_ = false;
    int root_watch_ = -1;
    Tree kept_;
    int watch_of_[Tree::kMost];  // each directory node's watch
    Touched touched_[kTouchedMost];
    int touched_count_ = 0;
    bool whole_ = false;  // an event named no entry: the whole folder to check
};

Folder& folder() {
    static Folder f;
    return f;
}

// Up to 150 entries of any names the host can hold, some of them directories,
// which may hold entries of their own, to any depth.  An entry whose path is
// taken already is left out.
void populate(Bytes& in, Tree& t) {
    // Where each (parent, name) is, for finding a path taken already.
    constexpr int kSlots = 512;
    int16_t slot_of[kSlots];
    for (int16_t& s : slot_of) s = -1;
    t.count = t.dir_count = 0;
    int count = in.in(0, Tree::kMost);
    for (int k = 0; k < count && in.n > 0; ++k) {
        uint8_t kind = in.next();
        char name[12];
        int len = 0;
        if (kind & 0x08) {
            // A name DOS can reach: 1 to 8 letters and digits, a dot and up
            // to 3 more, so that deep paths and matching names come often.
            static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
            uint8_t shape = in.next();
            for (int j = 0; j <= shape % 8; ++j) name[len++] = chars[in.next() % 36];
            static const char* exts[] = {"", ".DAT", ".TXT", ".A"};
            for (const char* e = exts[shape / 8 % 4]; *e; ++e) name[len++] = *e;
        } else {
            int most = in.next() % 13;
            for (int j = 0; j < most; ++j) {
                uint8_t c = in.next();
                name[len++] = static_cast<char>(c == 0 ? 1 : c == '/' ? '_' : c);
            }
        }
        if (len == 0 || (name[0] == '.' && (len == 1 || (len == 2 && name[1] == '.')))) continue;
        int16_t parent = -1;
        if ((kind & 0x30) != 0 && t.dir_count > 0) parent = t.dirs[in.next() % t.dir_count];

        Node n;
        n.parent = parent;
        n.dir = kind & 1;
        n.name_len = static_cast<uint8_t>(len);
        memcpy(n.name, name, static_cast<size_t>(len));
        if (!n.dir) {
            n.bytes_len = static_cast<uint8_t>(std::min(len, kind >> 5));
            memcpy(n.bytes, name, n.bytes_len);
        }
        uint32_t h = 2166136261u ^ static_cast<uint16_t>(parent);
        for (int j = 0; j < len; ++j) h = (h ^ static_cast<uint8_t>(name[j])) * 16777619u;
        int at = static_cast<int>(h % kSlots);
        bool taken = false;
        for (; slot_of[at] >= 0; at = (at + 1) % kSlots) {
            const Node& o = t.nodes[slot_of[at]];
            if (o.parent == parent && o.name_len == n.name_len && std::equal(o.name, o.name + o.name_len, n.name)) {
                taken = true;
                break;
            }
        }
        if (taken) continue;
        slot_of[at] = static_cast<int16_t>(t.count);
        if (n.dir) t.dirs[t.dir_count++] = static_cast<int16_t>(t.count);
        t.nodes[t.count++] = n;
    }
}

// Input after the set-up: one step a couple of bytes.  A dialog looks at the
// keyboard and the mouse once each a turn of its loop, so steps come 1 to 8
// polls apart, and a burst of up to 63 polls with nothing new lets it turn
// on (a held button scrolls a list by one line a turn).
// Enough for any walk through a dialog.  More only lets libFuzzer, which
// takes each higher count of turns of a loop for something new, grow inputs
// that answer Retry to a failing disk hundreds of times.
constexpr size_t kMostSteps = 128;

uint64_t script(Bytes& in, FuzzMachine& sm) {
    static const uint16_t keys[] = {KEY_ENTER, KEY_ESC,   KEY_BACKSPACE, KEY_TAB,
                                    KEY_UP,    KEY_DOWN,  KEY_LEFT,      KEY_RIGHT,
                                    KEY_F1,    KEY_DEL,   0x2B5C /* \ */,      0x1265 /* e */,
                                    0x1245,          0x2E63 /* c */,  0x2064 /* d */,      0x1372 /* r */};
    uint64_t at = 1;
    sm.steps.reserve(kMostSteps);
    while (in.n > 0 && sm.steps.size() < kMostSteps) {
        uint8_t op = in.next();
        at += 1 + (op >> 5);
        Step s{Step::KEY, at, 0, 0};
        switch (op & 7) {
        case 0: case 1: s.a = keys[in.next() % 16]; break;
        case 2: {
            uint8_t c = in.next();
            s.a = key_for_char(c == 0 ? 'a' : c);
            break;
        }
        case 3:
            s.kind = Step::MOUSE_TO;
            s.a = static_cast<uint16_t>(in.next() * 640 / 256);
            s.b = static_cast<uint16_t>(in.next() * 200 / 256);
            break;
        case 4:
            s.kind = Step::BUTTONS;
            s.a = in.next() & 7;
            break;
        case 5: {
            uint16_t code = in.next16();
            s.a = code == 0 ? KEY_ENTER : code;
            break;
        }
        case 6:
            s.kind = Step::FAULTS;
            s.a = in.next();
            break;
        default:
            // A burst of polls with nothing new, to let the dialog loop.
            at += in.next() % 64;
            continue;
        }
        sm.steps.push_back(s);
    }
    return at;
}

// Directory a dialog starts in: the current one, one that exists, or not.
std::string start_dir(Bytes& in, const Tree& files) {
    uint8_t pick = in.next();
    std::string d;
    if (pick % 4 == 1 && files.dir_count > 0) {
        d = files.path(files.dirs[pick / 4 % files.dir_count], '\\') + "\\";
    } else if (pick % 4 == 2) {
        d = "NOPE\\";
    } else if (pick % 4 == 3) {
        d = "\\";
    }
    if (d.size() > 30) d.clear();
    return d;
}

// The name a load or save remembered, as a program may have left it: none,
// a file that is there, or any text that fits.
void remembered(Bytes& in, const Tree& files) {
    uint8_t pick = in.next();
    std::string name;
    if (pick % 4 == 1) {
        std::vector<std::string> names;
        for (int i = 0; i < files.count; ++i) {
            std::string path = files.path(i, '\\');
            if (!files.nodes[i].dir && path.size() <= FILE_NAME_MAX) names.push_back(path);
        }
        if (!names.empty()) name = names[pick / 4 % names.size()];
    } else if (pick % 4 == 2) {
        name = in.text(FILE_NAME_MAX);
    }
    strcpy(file_current_name, name.c_str());
}

std::string extension(Bytes& in) {
    static const char* exts[] = {".DAT", ".TXT", ".", ".A", ".LONGER"};
    return exts[in.next() % 5];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in{data, size};
    Folder& disk = folder();
    fresh_start();
    FuzzMachine sm(disk.root());
    sm.recording = false;
    uint8_t setup = in.next();
    int dialog = (setup & 0x0F) % 9;
    sm.pc().mouse.installed = (setup & 0x10) == 0;
    mouse_init();
    sm.fill_pattern();
    static Tree files;  // 4 kB, kept off the stack
    populate(in, files);
    disk.become(files);

    // Menus take the highlight's colour back from the item's first cell, so
    // their rows are written in one colour, as a menu's caller does.
    int mx = 0, my = 0, mw = 1, mn = 1, mstart = 1, bar_row = 0;
    int cols[MENU_BAR_MAX + 1] = {0};
    if (dialog == 3) {
        mn = in.in(1, 24);
        my = in.in(0, 25 - mn);
        mw = in.in(1, 80);
        mx = in.in(0, 80 - mw);
        mstart = static_cast<int8_t>(in.next());
        scr_fill(0, static_cast<int16_t>(my), 79, static_cast<int16_t>(my + mn - 1), 0x17);
    } else if (dialog == 4) {
        mn = in.in(1, 40);
        bar_row = in.in(0, 24);
        mstart = static_cast<int8_t>(in.next());
        cols[0] = in.in(0, 79 - mn);
        for (int k = 1; k <= mn; ++k) cols[k] = cols[k - 1] + 1 + in.next() % 3;
        if (cols[mn] > 80) {
            for (int k = 0; k <= mn; ++k) cols[k] = k * 80 / mn;
        }
        scr_fill(0, static_cast<int16_t>(bar_row), 79, static_cast<int16_t>(bar_row), 0x17);
        sm.end_keys[0] = sm.end_keys[1] = KEY_ENTER;
    }
    int16_t budget = static_cast<int16_t>(in.next() % 8 == 0 ? in.next() % 3 : -1);

    // Arguments for the other dialogs, drawn before the script takes the rest.
    std::string t1 = in.text(90), t2 = in.text(90);
    std::string prompt = in.text(20), ext = extension(in), dir = start_dir(in, files);
    remembered(in, files);
    int lx = in.in(0, 79), ly = in.in(0, 24);
    int lmax = in.in(0, 79 - lx);
    std::string entry = in.text(static_cast<size_t>(lmax));
    int bx = in.in(1, 30), by = in.in(1, 22);
    int room = 75 - bx - static_cast<int>(prompt.size());
    int bmax = in.in(1, room > 1 ? room : 1);
    int sx = in.in(1, 36 - static_cast<int>(prompt.size())), sy = in.in(1, 24);
    uint16_t block_size = static_cast<uint16_t>(in.next() * 4);

    // Room for every scripted step, and then for the dialog to wind up.
    uint64_t script_end = script(in, sm);
    sm.poll_limit = script_end + 100000;
    std::vector<uint8_t> before = sm.screen();
    ui_alloc_budget = budget;

    int16_t r = 0;
    bool changes_files = false;
    int row_excluded = -1, col_from = 0, col_to = -1;
    try {
        switch (dialog) {
        case 0: msg_box(t1.c_str(), t2.c_str()); break;
        case 1: {
            std::vector<char> buf(static_cast<size_t>(lmax) + 1);
            memcpy(buf.data(), entry.c_str(), entry.size() + 1);
            r = line_input(static_cast<int16_t>(lx), static_cast<int16_t>(ly), static_cast<int16_t>(lmax), buf.data());
            CHECK(r >= 0 && r <= lmax);
            if (r > 0) CHECK(strlen(buf.data()) == static_cast<size_t>(r));
            // The field keeps what was typed: by design, not put back.
            row_excluded = ly, col_from = lx, col_to = lx + lmax - 1;
            break;
        }
        case 2: {
            if (bx + static_cast<int>(prompt.size()) + bmax + 4 > 79) break;
            std::vector<char> buf(static_cast<size_t>(bmax) + 1);
            size_t keep = entry.size() < static_cast<size_t>(bmax) ? entry.size() : static_cast<size_t>(bmax);
            memcpy(buf.data(), entry.c_str(), keep);
            buf[keep] = '\0';
            r = input_box(static_cast<int16_t>(bx), static_cast<int16_t>(by), static_cast<int16_t>(bmax),
                          prompt.c_str(), buf.data());
            CHECK(r >= 0 && r <= bmax);
            break;
        }
        case 3:
            r = menu_list(static_cast<int16_t>(mx), static_cast<int16_t>(my), static_cast<int16_t>(mw),
                          static_cast<int16_t>(mn), static_cast<int16_t>(mstart));
            CHECK(r >= 0 && r <= mn);
            break;
        case 4:
            r = menu_bar(static_cast<int16_t>(mn), static_cast<int16_t>(mstart), static_cast<int16_t>(bar_row), cols[0],
                         cols[1], cols[2], cols[3], cols[4], cols[5], cols[6], cols[7], cols[8], cols[9], cols[10],
                         cols[11], cols[12], cols[13], cols[14], cols[15], cols[16], cols[17], cols[18], cols[19],
                         cols[20], cols[21], cols[22], cols[23], cols[24], cols[25], cols[26], cols[27], cols[28],
                         cols[29], cols[30], cols[31], cols[32], cols[33], cols[34], cols[35], cols[36], cols[37],
                         cols[38], cols[39], cols[40]);
            CHECK(r >= 1 && r <= mn);
            break;
        case 5: {
            std::vector<char> path(FSEL_PATH_MAX + ext.size() + 1);
            memcpy(path.data(), dir.c_str(), dir.size() + 1);
            r = file_select(static_cast<int16_t>(sx), static_cast<int16_t>(sy), prompt.c_str(), ext.c_str(),
                            path.data());
            CHECK(r >= 0 && r <= FSEL_PATH_MAX);
            if (r > 0) CHECK(strlen(path.data()) == static_cast<size_t>(r) + ext.size());
            break;
        }
        case 6: {
            std::vector<uint8_t> block(block_size + 1u, 0xA5);
            r = file_load(prompt.c_str(), ext.c_str(), dir.c_str(), block_size, block.data(), setup & 0x40);
            CHECK(block[block_size] == 0xA5);
            break;
        }
        case 7: {
            std::vector<uint8_t> block(block_size, 0x5A);
            if (prompt.size() > 43) break;
            r = file_save(prompt.c_str(), ext.c_str(), t1.c_str(), block_size, block.data());
            changes_files = r != 0;
            break;
        }
        case 8:
            if (prompt.size() > 28) break;
            r = file_delete(prompt.c_str(), ext.c_str(), dir.c_str());
            changes_files = r != 0;
            break;
        }
    } catch (const host::Stuck& e) {
        fprintf(stderr, "%s\n", e.what());
        finding("the dialog did not return");
    }
    ui_alloc_budget = -1;
    if (getenv("DIALOG_FUZZ_TRACE")) {
        fprintf(stderr, "dialog %d result %d current name \"%s\" start \"%s\", %d directories, %d entries, "
                "%llu polls after the script of %llu\n", dialog, r, file_current_name, dir.c_str(), files.dir_count,
                files.count, static_cast<unsigned long long>(sm.polls() > script_end ? sm.polls() - script_end : 0),
                static_cast<unsigned long long>(script_end));
    }

    std::vector<uint8_t> after = sm.screen();
    if (row_excluded >= 0) {
        for (int c = col_from; c <= col_to; ++c) {
            size_t at = static_cast<size_t>(row_excluded * 160 + c * 2);
            after[at] = before[at];
        }
    }
    CHECK(after == before);
    CHECK(win_depth == 0);
    CHECK(sm.pc().files.open_handles() == 0);
    CHECK(strlen(file_current_name) <= FILE_NAME_MAX);
    disk.settle(changes_files);
    return 0;
}
