// The platform boundary on the emulated PC: each routine of platform.h acts on
// the machine's devices and tells the front end.
#include "platform/host/pc/machine.h"

#include <dirent.h>
#include <limits.h>
#include <strings.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>

#include "platform/codes.h"

namespace host {

// Built on the first call and shared from then on, so every routine below acts on the same
// devices.
Machine& machine() {
    static Machine m;
    return m;
}

int16_t start_reason_of(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return RUN_NOT_FOUND;
    case ENOMEM:
    case E2BIG:
        return RUN_NO_MEMORY;
    case ENOEXEC:
    case EACCES:
        return RUN_NOT_PROGRAM;
    default:
        return RUN_REFUSED;
    }
}

// Parts from start_reason_of on ENOENT and ENOTDIR: run_program has found the file before it asks
// the front end to run it, so a missing name at this stage can be the interpreter a script asks
// for, which execve reports as ENOENT too.
void note_start_error(Machine& m, int error) {
    m.start_reason = error == ENOENT || error == ENOTDIR ? static_cast<int16_t>(RUN_NOT_PROGRAM) : start_reason_of(error);
    // The raw errno is kept only where the reason alone does not tell it.
    m.start_detail = m.start_reason == RUN_REFUSED ? static_cast<int16_t>(error) : 0;
}

bool ended_at_once(int status, int signal, long ms, int16_t& reason, int16_t& detail) {
    if (ms >= kAtOnceMs) return false;
    // Only a crash: the keys that end a program (Ctrl+C, Ctrl+\\), a hang-up,
    // or another program's kill are its ending, however soon they come.
    if (signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGABRT) {
        reason = RUN_ENDED_SIGNAL;
        detail = static_cast<int16_t>(signal);
        return true;
    }
    if (status == 126 || status == 127) {
        reason = RUN_ENDED_STATUS;
        detail = static_cast<int16_t>(status);
        return true;
    }
    return false;
}

namespace {

void poll(Frontend::Poll what) {
    if (Frontend* f = machine().frontend) f->poll(what);
}

// A Linux program has no extension: NAME.EXE also stands for the executable
// NAME, so that a build folder holding rf, joytest and joysetup serves as the
// suite's folder.  NAME, or "" when the file is not a NAME.EXE.
std::string linux_name(const std::string& file) {
    std::size_t n = file.size();
    // At least five characters, so something is left before the dot: "RF.EXE" gives "RF", while
    // ".EXE" alone gives "".
    if (n < 5 || file[n - 4] != '.' || strcasecmp(file.c_str() + n - 3, "exe") != 0) return "";
    return file.substr(0, n - 4);
}

bool is_regular(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_program(const std::string& path) { return is_regular(path) && access(path.c_str(), X_OK) == 0; }

// The entry of the host folder `dir` called `name`: that spelling when it is
// there, else the first in byte order of those that differ from it only in
// letter case.
bool entry_named(const std::string& dir, const std::string& name, std::string& path) {
    struct stat st;
    std::string exact = dir + "/" + name;
    // lstat also finds a link that leads nowhere; find_beside then checks what the entry really
    // is.
    if (lstat(exact.c_str(), &st) == 0) {
        path = exact;
        return true;
    }
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return false;
    std::string best;
    while (const dirent* e = readdir(d)) {
        // Keeping the smallest makes the choice independent of the order readdir gives: with "Rf"
        // and "rf" both there, a search for "RF" takes "Rf".
        if (strcasecmp(e->d_name, name.c_str()) == 0 && (best.empty() || best > e->d_name)) best = e->d_name;
    }
    closedir(d);
    if (best.empty()) return false;
    path = dir + "/" + best;
    return true;
}

// A plain DOS file name, which can stand for a file in any folder.
bool plain_name(const std::string& file) {
    return !file.empty() && file != "." && file != ".." && file.find_first_of("\\/:") == std::string::npos;
}

// The program `file` beside this one: true with its path when there is one.
// An entry under its name that is there but cannot be run (a folder, a link
// that leads nowhere, an executable without its execute bit) is no program,
// named in `unusable`, rather than a reason to look elsewhere.
bool find_beside(const std::string& dir, const std::string& file, std::string& host_path, std::string& unusable) {
    std::string path;
    if (entry_named(dir, file, path)) {
        if (is_regular(path)) {
            host_path = path;
            return true;
        }
        unusable = path;
    }
    std::string name = linux_name(file);
    if (!name.empty() && entry_named(dir, name, path)) {
        if (is_program(path)) {
            host_path = path;
            unusable.clear();
            return true;
        }
        if (unusable.empty()) unusable = path;
    }
    return false;
}

std::string real_folder(const std::string& dir) {
    char buf[PATH_MAX];
    return realpath(dir.c_str(), buf) ? buf : dir;
}

}  // namespace

bool find_program(const FileServices& dos, const std::string& program_dir, const std::string& file,
                  std::string& host_path, std::string* not_program) {
    if (!program_dir.empty() && plain_name(file)) {
        std::string unusable;
        if (find_beside(program_dir, file, host_path, unusable)) return true;
        if (!unusable.empty()) {
            if (not_program) *not_program = unusable;
            return false;
        }
    }
    // Only a file is a program: a folder under the name is passed over.
    if (dos.resolve(file.c_str(), host_path, false) && is_regular(host_path)) return true;
    std::string name = linux_name(file);
    return !name.empty() && dos.resolve(name.c_str(), host_path, false) && is_program(host_path);
}

std::string not_found(const FileServices& dos, const std::string& program_dir, const std::string& file) {
    std::string where = real_folder(dos.cwd);
    if (!program_dir.empty() && plain_name(file)) {
        std::string own = real_folder(program_dir);
        // The folder is named once when both are the same; comparing real paths sees through
        // links.
        if (own != where) where = own + " or in " + where;
    }
    std::string name = linux_name(file);
    std::string tried = name.empty() ? file : file + " or the executable " + name;
    return shown("could not start " + file + ": there is no " + tried + " in " + where);
}

// For display only: a backslash in the text is not doubled, so the result cannot be turned back.
// Byte 0x1B becomes \x1b, and bytes from 0x80 up pass unchanged, which keeps UTF-8 whole.
std::string shown(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // Unsigned matters: as a negative char, a byte from 0x80 up would pass the test for control
    // codes and index outside hex.
    for (unsigned char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else out += static_cast<char>(c);
    }
    return out;
}

std::string printable(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    return out;
}

// Only the folder is resolved, so a link keeps its own name in the message instead of its
// target's.
std::string full_path(const std::string& host_path) {
    if (!host_path.empty() && host_path[0] == '/') return host_path;
    std::size_t slash = host_path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : host_path.substr(0, slash);
    std::string name = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
    std::string real = real_folder(dir);
    // Avoids a double slash for a file in the root.
    return real == "/" ? "/" + name : real + "/" + name;
}

namespace {

// Where and how this process was started, for finding its folder without
// /proc: the current directory and argv[0] at the start, and PATH as the
// caller had it.
std::string g_start_dir;
std::string g_argv0;
std::string g_path;

std::string folder_of(const std::string& file) {
    std::size_t slash = file.rfind('/');
    return slash == 0 ? "/" : file.substr(0, slash);
}

// The folder of the executable `name` names: a path (relative ones from the
// start directory), or for a plain name the first folder of `path` holding
// an executable under it, as a shell finds it; "" when there is none.
std::string folder_from_name(const std::string& name, const std::string& start_dir, const std::string& path) {
    if (name.empty()) return "";
    char buf[PATH_MAX];
    if (name.find('/') != std::string::npos) {
        std::string full = name[0] == '/' || start_dir.empty() ? name : start_dir + "/" + name;
        if (!realpath(full.c_str(), buf) || !is_program(buf)) return "";
        return folder_of(buf);
    }
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t colon = path.find(':', at);
        if (colon == std::string::npos) colon = path.size();
        std::string dir = path.substr(at, colon - at);
        at = colon + 1;
        if (dir.empty()) dir = ".";  // an empty entry is the current directory
        std::string full = dir[0] == '/' || start_dir.empty() ? dir + "/" + name : start_dir + "/" + dir + "/" + name;
        if (realpath(full.c_str(), buf) && is_program(buf)) return folder_of(buf);
    }
    return "";
}

}  // namespace

void note_program_start(const char* argv0) {
    char buf[PATH_MAX];
    g_start_dir = getcwd(buf, sizeof buf) ? buf : "";
    g_argv0 = argv0 ? argv0 : "";
    const char* path = std::getenv("PATH");
    g_path = path ? path : "";
}

std::string program_dir_from(const std::string& exe, const std::string& execfn, const std::string& argv0,
                             const std::string& start_dir, const std::string& path) {
    if (!exe.empty() && exe[0] == '/') return folder_of(exe);
    std::string dir = folder_from_name(execfn, start_dir, "");
    if (dir.empty()) dir = folder_from_name(argv0, start_dir, path);
    return dir;
}

std::string own_program_dir() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string exe = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
    const char* execfn = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    return program_dir_from(exe, execfn ? execfn : "", g_argv0, g_start_dir, g_path);
}

}  // namespace host

using host::machine;

// Leaves the key it reports in the queue for kbd_read. Codes 0 and then 0x1E61 waiting: the 0 is
// dropped and 0x1E61 returned.
uint16_t kbd_ready(void) {
    host::Keyboard& keys = machine().keyboard;
    host::poll(host::Frontend::POLL_KEYBOARD);
    // As on DOS: a key whose code is 0 is taken out instead of reading as
    // none and blocking the keys behind it.
    while (!keys.empty() && keys.peek() == 0) keys.pop();
    return keys.peek();
}

uint16_t kbd_read(void) {
    host::Machine& m = machine();
    host::poll(host::Frontend::POLL_KEYBOARD);
    while (m.keyboard.empty()) {
        // With no front end nothing could add a key during the wait, and the loop would never end.
        if (m.frontend == nullptr) return 0xFFFF;
        m.frontend->wait_for_key();
        // Polled again after each wait, and the loop tests the queue anew, because a wait may end
        // without a key.
        host::poll(host::Frontend::POLL_KEYBOARD);
    }
    uint16_t code = m.keyboard.pop();
    if (m.frontend) m.frontend->on_key_read(code);
    // Code 0 is handed on as 0xFFFF, the same answer as for no front end; on_key_read has already
    // had the raw code.
    return code == 0 ? 0xFFFF : code;
}

void delay_ms(uint16_t ms) {
    if (host::Frontend* f = machine().frontend) {
        f->on_delay(ms);
        f->delay(ms);
    }
}

int16_t run_program(int16_t mode, const char* file, ...) {
    std::vector<std::string> args;
    va_list ap;
    va_start(ap, file);
    while (const char* arg = va_arg(ap, const char*)) args.push_back(arg);
    va_end(ap);
    host::Machine& m = machine();
    m.start_reason = RUN_NOT_FOUND;
    m.start_detail = 0;
    if (m.frontend == nullptr) return -1;
    m.frontend->on_run_program(mode, file ? file : "", args);
    std::string host_path;
    if (file == nullptr) return -1;
    if (m.program_dir_is_own) {
        m.program_dir = host::own_program_dir();
        m.program_dir_unknown = m.program_dir.empty();
    }
    std::string not_program;
    if (!host::find_program(m.files, m.program_dir, file, host_path, &not_program)) {
        if (!not_program.empty()) {
            m.start_reason = RUN_NOT_PROGRAM;
            m.start_failure = host::shown(host::full_path(not_program) + " is not a program");
        } else {
            m.start_failure = host::not_found(m.files, m.program_dir, file);
            if (m.program_dir_unknown) m.start_failure += host::kOwnFolderUnknown;
        }
        return -1;
    }
    m.start_reason = RUN_STARTED;
    int16_t status = m.frontend->run(mode, host_path, args);
    if (status == -1 && m.start_reason == RUN_STARTED) m.start_reason = RUN_REFUSED;
    if (status != -1) m.start_reason = RUN_STARTED, m.start_detail = 0;
    m.start_failure = status == -1 ? host::shown("could not start " + host::full_path(host_path)) : "";
    return status;
}

// Describes the latest run_program only; detail may be null.
int16_t run_failure(int16_t* detail) {
    const host::Machine& m = machine();
    if (detail) *detail = m.start_detail;
    return m.start_reason;
}

void cursor_to(int16_t column, int16_t row) {
    host::Machine& m = machine();
    // The front end hears of every request, even one the range check then ignores. Positions count
    // from 1, so column 80, row 25 is the last one kept.
    if (m.frontend) m.frontend->on_cursor_to(column, row);
    if (column < 1 || column > 80 || row < 1 || row > 25) return;
    m.cursor_column = column;
    m.cursor_row = row;
}

int16_t find_first(const char* pattern, FindRecord* rec, uint8_t mask) {
    return machine().files.find_first(pattern, rec, mask);
}

int16_t find_next(FindRecord* rec) { return machine().files.find_next(rec); }

int16_t delete_file(const char* path) { return machine().files.delete_file(path); }

int16_t dos_open(const char* path, const char* mode) { return machine().files.open(path, mode); }

uint16_t dos_read(int16_t handle, void* buffer, uint16_t count) {
    return machine().files.read(handle, buffer, count);
}

uint16_t dos_write(int16_t handle, const void* buffer, uint16_t count) {
    return machine().files.write(handle, buffer, count);
}

int16_t dos_close(int16_t handle) { return machine().files.close(handle); }

const char pc_line_end[] = "\n";

int16_t dos_rename(const char* from, const char* to) { return machine().files.rename(from, to); }

void vid_store(uint16_t offset, const void* source, uint16_t count) {
    machine().video.store(offset, source, count);
}

void vid_load(uint16_t offset, void* destination, uint16_t count) {
    machine().video.load(offset, destination, count);
}

void vid_copy(uint16_t destination, uint16_t source, uint16_t count) {
    machine().video.copy(destination, source, count);
}

void vid_fill(uint16_t offset, uint16_t cell, uint16_t count) {
    machine().video.fill(offset, cell, count);
}

// The emulated PC has no other mode.
int16_t vid_text_mode(void) { return 1; }
int16_t vid_colour_display(void) { return 1; }

uint8_t port_in(uint16_t port) {
    if (port != GAME_PORT) return 0xFF;
    host::Machine& m = machine();
    // Told before the read, so a stick setting it changes here already counts for this value.
    if (m.frontend) m.frontend->on_port_in(port);
    return m.port.read();
}

void pc_stick_source(char* text, uint16_t size) {
    if (size == 0) return;
    host::Machine& m = machine();
    if (m.frontend) m.frontend->on_stick_query();
    std::string shown = host::printable(m.port.source());
    std::size_t n = shown.size() < size ? shown.size() : size - 1u;
    shown.copy(text, n);
    text[n] = 0;
}

void port_out(uint16_t port, uint8_t value) {
    host::Machine& m = machine();
    if (m.frontend) m.frontend->on_port_out(port, value);
    // The value does not matter: any write to the game port fires the one-shots.
    if (port == GAME_PORT) m.port.write();
}

void irq_disable(void) {
    host::Machine& m = machine();
    // Only a flag and a notice to the front end; nothing is held off here.
    m.interrupts_enabled = false;
    if (m.frontend) m.frontend->on_irq(false);
}

void irq_enable(void) {
    host::Machine& m = machine();
    m.interrupts_enabled = true;
    if (m.frontend) m.frontend->on_irq(true);
}

void stick_ask(int16_t stick, int16_t move) {
    if (host::Frontend* f = machine().frontend) f->on_stick_ask(stick, move);
}

void mouse_call(MouseRegs* regs) {
    host::Machine& m = machine();
    // Copied first because the call overwrites regs, and the front end is given both the request
    // and the answer.
    MouseRegs in = *regs;
    // Only a status request polls, so that it answers with the current mouse state.
    if (regs->ax == MOUSE_STATUS) host::poll(host::Frontend::POLL_MOUSE);
    m.mouse.call(*regs);
    if (m.frontend) m.frontend->on_mouse_call(in, *regs);
}
