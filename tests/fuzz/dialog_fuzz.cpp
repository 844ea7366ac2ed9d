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
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "mouse/mouse.h"
#include "support/scripted_machine.h"
#include "screen/screen.h"
#include "ui/alloc.h"
#include "ui/filedlg.h"
#include "ui/filesel.h"
#include "ui/input.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "ui/window.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void finding(const char* what) {
    fprintf(stderr, "finding: %s\n", what);
    abort();
}

#define CHECK(cond)                                     \
    do {                                                \
        if (!(cond)) finding(#cond);                    \
    } while (0)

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

// The scripted machine that ends the dialog once the script is spent.
class FuzzMachine : public host::ScriptedMachine {
public:
    uint16_t end_keys[2] = {KEY_ESC, 0x1245};  // Esc, E
    void poll(Poll what) override {
        host::ScriptedMachine::poll(what);
        if (script_done()) wind_up();
    }
    void wait_for_key() override {
        if (script_done()) {
            wind_up();
            return;
        }
        host::ScriptedMachine::wait_for_key();
    }

private:
    void wind_up() {
        pc().mouse.set_buttons(0);
        if (pc().keyboard.empty()) pc().keyboard.push(end_keys[turn_++ % 2]);
    }
    unsigned turn_ = 0;
};

std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (ec) break;
        std::string bytes = "<dir>";
        if (it->is_regular_file()) {
            std::ifstream f(it->path(), std::ios::binary);
            std::ostringstream s;
            s << f.rdbuf();
            bytes = s.str();
        }
        out[it->path().string()] = bytes;
    }
    return out;
}

// Up to 150 entries of any names the host can hold, some of them directories,
// which may hold entries of their own, to any depth.  Returns the directories
// made, as paths relative to the root.
std::vector<std::string> populate(Bytes& in, const std::string& root) {
    std::vector<std::string> dirs;
    int count = in.in(0, 150);
    for (int k = 0; k < count && in.n > 0; ++k) {
        uint8_t kind = in.next();
        std::string name;
        if (kind & 0x08) {
            // A name DOS can reach: 1 to 8 letters and digits, a dot and up
            // to 3 more, so that deep paths and matching names come often.
            static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
            uint8_t shape = in.next();
            for (int j = 0; j <= shape % 8; ++j) name.push_back(chars[in.next() % 36]);
            static const char* exts[] = {"", ".DAT", ".TXT", ".A"};
            name += exts[shape / 8 % 4];
        } else {
            name = in.text(12);
            for (char& c : name) {
                if (c == '/') c = '_';
            }
        }
        if (name.empty() || name == "." || name == "..") continue;
        std::string rel = name;
        if ((kind & 0x30) != 0 && !dirs.empty()) rel = dirs[in.next() % dirs.size()] + "/" + name;
        std::string path = root + "/" + rel;
        std::error_code ec;
        if (kind & 1) {
            if (fs::create_directory(path, ec)) dirs.push_back(rel);
        } else {
            std::ofstream f(path, std::ios::binary);
            f << name.substr(0, kind >> 5);
        }
    }
    return dirs;
}

// Input after the set-up: one step a couple of bytes.
uint64_t script(Bytes& in, FuzzMachine& sm) {
    static const uint16_t keys[] = {KEY_ENTER, KEY_ESC,   KEY_BACKSPACE, KEY_TAB,
                                    KEY_UP,    KEY_DOWN,  KEY_LEFT,      KEY_RIGHT,
                                    KEY_F1,    KEY_DEL,   0x2B5C /* \ */,      0x1265 /* e */,
                                    0x1245,          0x2E63 /* c */,  0x2064 /* d */,      0x1372 /* r */};
    uint64_t at = 1;
    while (in.n > 0) {
        uint8_t op = in.next();
        at += 1 + (op >> 4);
        host::Action a;
        switch (op & 7) {
        case 0: case 1: a = host::act::key(keys[in.next() % 16]); break;
        case 2: {
            uint8_t c = in.next();
            a = host::act::key(key_for_char(c == 0 ? 'a' : c));
            break;
        }
        case 3: {
            int x = in.next() * 640 / 256, y = in.next() * 200 / 256;
            a = host::act::mouse_to(x, y);
            break;
        }
        case 4: a = host::act::buttons(in.next() & 7); break;
        case 5: {
            uint16_t code = in.next16();
            a = host::act::key(code == 0 ? KEY_ENTER : code);
            break;
        }
        case 6: {
            uint8_t f = in.next();
            a = [f](host::Machine& m) {
                m.files.faults.write_budget = (f & 1) ? (f >> 4) : -1;
                m.files.faults.fail_create = f & 2;
                m.files.faults.fail_rename = f & 4;
                m.files.faults.fail_close = f & 8;
            };
            break;
        }
        default: {
            // A burst of polls with nothing new, to let the dialog loop.
            at += in.next();
            continue;
        }
        }
        sm.at_poll(at, a);
    }
    return at;
}

// Directory a dialog starts in: the current one, one that exists, or not.
std::string start_dir(Bytes& in, const std::vector<std::string>& dirs) {
    uint8_t pick = in.next();
    std::string d;
    if (pick % 4 == 1 && !dirs.empty()) {
        d = dirs[pick / 4 % dirs.size()] + "\\";
        for (char& c : d) {
            if (c == '/') c = '\\';
        }
    } else if (pick % 4 == 2) {
        d = "NOPE\\";
    } else if (pick % 4 == 3) {
        d = "\\";
    }
    if (d.size() > 30) d.clear();
    return d;
}

std::string extension(Bytes& in) {
    static const char* exts[] = {".DAT", ".TXT", ".", ".A", ".LONGER"};
    return exts[in.next() % 5];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in{data, size};
    FuzzMachine sm;
    uint8_t setup = in.next();
    int dialog = (setup & 0x0F) % 9;
    sm.pc().mouse.installed = (setup & 0x10) == 0;
    mouse_init();
    if (setup & 0x20) strcpy(file_current_name, "");
    sm.fill_pattern();
    std::vector<std::string> dirs = populate(in, sm.dir());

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
    std::string prompt = in.text(20), ext = extension(in), dir = start_dir(in, dirs);
    int lx = in.in(0, 79), ly = in.in(0, 24);
    int lmax = in.in(0, 79 - lx);
    std::string entry = in.text(static_cast<size_t>(lmax));
    int bx = in.in(1, 30), by = in.in(1, 22);
    int room = 75 - bx - static_cast<int>(prompt.size());
    int bmax = in.in(1, room > 1 ? room : 1);
    int sx = in.in(1, 36 - static_cast<int>(prompt.size())), sy = in.in(1, 24);
    uint16_t block_size = static_cast<uint16_t>(in.next() * 4);

    // Room for every scripted step, and then for the dialog to wind up.
    sm.poll_limit = script(in, sm) + 400000;
    std::vector<uint8_t> before = sm.screen();
    std::map<std::string, std::string> files = snapshot(sm.dir());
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
        fprintf(stderr, "dialog %d result %d current name \"%s\" start \"%s\", %zu directories\n", dialog, r,
                file_current_name, dir.c_str(), dirs.size());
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
    if (!changes_files) CHECK(snapshot(sm.dir()) == files);
    return 0;
}
