// Fuzzing the js_event source on what a path can be: a FIFO whose writers
// come and go (each writing any bytes in any pieces, perhaps stopping in the
// middle of a record), a plain file emptied and written again, and a path
// that is missing, a directory, a device that is no joystick, a socket or a
// joystick device node with no device behind it.
//
// Checked, for every input:
// - a path that is not a FIFO, a plain file or a joystick device is refused
//   with the reason, naming the path, and leaves the port empty; so is a
//   joystick device node that cannot be opened, with the system's reason;
// - a FIFO or a file has the stream's map (axes and buttons 0 to 3 in
//   order), no device name, and is named by its path's last part;
// - a FIFO is waited on and a plain file polled, and until a writer comes the
//   port shows a centred stick A and no stick B;
// - after every update the port shows exactly the stick's state: A's counts
//   and buttons, B only once the stream has spoken of it, counts 0 to 500;
// - well-formed records give the state they say however they are cut into
//   writes, whatever came before them in earlier writers' sessions (a record
//   cut short when its writer closed is dropped, and the next writer starts
//   afresh in step) or in the file before it was emptied.
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/host/pc/game_port.h"
#include "platform/host/sticks/stick_jsdev.h"

namespace {

struct Paths {
    std::string dir, fifo, file, missing, folder, socket, node;
    bool node_made = false;
    Paths() {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        dir = std::string(base) + "/jsdev_fifo_fuzz." + std::to_string(getpid());
        mkdir(dir.c_str(), 0777);
        fifo = dir + "/fifo";
        file = dir + "/file";
        missing = dir + "/missing";
        folder = dir + "/folder";
        socket = dir + "/socket";
        // The input major's last joystick minor, which nothing is behind on
        // a machine without 32 joysticks.  Only root may make it.
        node = dir + "/js31";
        node_made = mknod(node.c_str(), S_IFCHR | 0600, makedev(13, 31)) == 0;
        if (!node_made) fprintf(stderr, "jsdev_fifo_fuzz: no device node (%s): that case is not run\n", strerror(errno));
        if (mkfifo(fifo.c_str(), 0600) != 0) finding("cannot make the FIFO");
        mkdir(folder.c_str(), 0700);
        int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket.c_str());
        if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) finding("cannot make the socket");
        close(s);
    }
    ~Paths() {
        std::string rm = "rm -rf '" + dir + "'";
        if (system(rm.c_str()) != 0) fprintf(stderr, "could not remove %s\n", dir.c_str());
    }
};

const Paths& paths() {
    static Paths p;
    return p;
}

// The state well-formed records say.
struct State {
    int x = 250, y = 250, bx = 250, by = 250;
    unsigned buttons = 0;  // bits 0 to 3
    bool b = false;
    void take(const uint8_t* r) {
        int v = static_cast<int16_t>(r[4] | r[5] << 8);
        if (v < -32767) v = -32767;
        int count = 250 + v * 250 / 32767;
        int type = r[6] & 0x7F, number = r[7];
        if (type == 2 && number < 4) {
            (number == 0 ? x : number == 1 ? y : number == 2 ? bx : by) = count;
            b = b || number >= 2;
        } else if (type == 1 && number < 4) {
            buttons = r[4] ? buttons | 1u << number : buttons & ~(1u << number);
            b = b || number >= 2;
        }
    }
};

// Well-formed records from any bytes: an axis (0 to 7) or a button (0 to
// 3, value 0 or 1), perhaps marked as the state at start.
std::vector<uint8_t> records(ByteReader& in, int n) {
    std::vector<uint8_t> out;
    for (int i = 0; i < n; ++i) {
        uint8_t r[8];
        for (uint8_t& b : r) b = in.u8();
        bool button = r[6] & 1;
        r[6] = static_cast<uint8_t>((button ? 1 : 2) | (r[6] & 0x80));
        r[7] &= button ? 3 : 7;
        if (button) r[4] &= 1, r[5] = 0;
        out.insert(out.end(), r, r + 8);
    }
    return out;
}

// Records that set every axis and button of both sticks: what a driver
// sends when a reader opens it.
std::vector<uint8_t> whole_state(ByteReader& in, State& st) {
    std::vector<uint8_t> out;
    for (int axis = 0; axis < 4; ++axis) {
        uint16_t v = in.u16();
        uint8_t r[8] = {0, 0, 0, 0, static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), 0x82,
                        static_cast<uint8_t>(axis)};
        out.insert(out.end(), r, r + 8);
    }
    uint8_t held = in.u8();
    for (int b = 0; b < 4; ++b) {
        uint8_t r[8] = {0, 0, 0, 0, static_cast<uint8_t>(held >> b & 1), 0, 0x81, static_cast<uint8_t>(b)};
        out.insert(out.end(), r, r + 8);
    }
    for (size_t at = 0; at < out.size(); at += 8) st.take(&out[at]);
    return out;
}

void check_port(const host::JsdevStick& s, const host::GamePort& port) {
    CHECK(s.x() >= 0 && s.x() <= 500 && s.y() >= 0 && s.y() <= 500);
    CHECK(s.b_x() >= 0 && s.b_x() <= 500 && s.b_y() >= 0 && s.b_y() <= 500);
    CHECK(port.plugged(host::GamePort::STICK_A));
    CHECK(port.x_count() == s.x() && port.y_count() == s.y() && port.buttons() == s.buttons());
    CHECK(port.plugged(host::GamePort::STICK_B) == s.has_b());
    if (s.has_b()) CHECK(port.count(2) == s.b_x() && port.count(3) == s.b_y() && port.stick_buttons(1) == s.b_buttons());
}

void check_state(const host::JsdevStick& s, const State& st) {
    CHECK(s.x() == st.x && s.y() == st.y && s.buttons() == (st.buttons & 3) && s.has_b() == st.b);
    if (st.b) CHECK(s.b_x() == st.bx && s.b_y() == st.by && s.b_buttons() == st.buttons >> 2);
}

// What a FIFO or file opened as NAME says of itself.
void check_stream(const host::JsdevStick& s, const char* name) {
    CHECK(s.source() == std::string("js_event file ") + name);
    CHECK(s.device_name().empty());
    for (int k = 0; k < 4; ++k) CHECK(s.port_map().axis[k] == k && s.port_map().button[k] == k);
}

void write_all(int fd, const uint8_t* p, size_t n) {
    CHECK(write(fd, p, n) == static_cast<ssize_t>(n));
}

// Writes the bytes in pieces, the stick updated after each.
void pieces(ByteReader& in, int fd, const std::vector<uint8_t>& bytes, host::JsdevStick& s, host::GamePort& port) {
    for (size_t at = 0; at < bytes.size();) {
        size_t n = 1 + in.below(64);
        if (n > bytes.size() - at) n = bytes.size() - at;
        write_all(fd, bytes.data() + at, n);
        at += n;
        s.update(port, 0);
        check_port(s, port);
    }
}

// A session's bytes: any, or well-formed records (perhaps the last cut short).
std::vector<uint8_t> session_bytes(ByteReader& in, State* st, bool& well_formed) {
    uint8_t how = in.u8();
    std::vector<uint8_t> bytes;
    well_formed = how & 1;
    if (well_formed) {
        bytes = records(in, in.u8() % 40);
        if (st) for (size_t at = 0; at < bytes.size(); at += 8) st->take(&bytes[at]);
        if (how & 2) bytes.resize(bytes.size() + 1 + in.u8() % 7, 0x02);  // a record cut short
    } else {
        int n = in.u8() % 200;
        for (int i = 0; i < n; ++i) bytes.push_back(in.u8());
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Paths& p = paths();
    ByteReader in(data, size);
    uint8_t kind = in.u8() % 9;
    host::JsdevStick stick;
    host::GamePort port;
    std::string error;

    if (kind == 8) {  // a joystick device node with nothing behind it
        if (!p.node_made) return 0;
        int fd = open(p.node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            close(fd);
            return 0;  // a joystick is there after all
        }
        std::string what = strerror(errno);
        CHECK(!stick.open(p.node, error));
        CHECK(error == p.node + ": " + what);
        port.set_stick(1, 2, 3);
        stick.update(port, 0);
        CHECK(!port.attached() && stick.wait_fd() == -1);
        return 0;
    }

    if (kind >= 4) {  // nothing a stick can be read from
        const char* dev = "/dev/null";
        const std::string& path = kind == 4 ? p.missing : kind == 5 ? p.folder : kind == 6 ? p.socket : dev;
        const std::string what = kind == 4 ? std::string(strerror(ENOENT))
                                           : "not a joystick device, a FIFO or a file of js_event records";
        CHECK(!stick.open(path, error));
        CHECK(error == path + ": " + what);
        port.set_stick(1, 2, 3);
        stick.update(port, 0);
        CHECK(!port.attached());
        // What the front end puts in its place: no stick, nothing to wait on.
        host::NoStick none;
        port.set_stick(1, 2, 3);
        none.update(port, 0);
        CHECK(!port.attached() && none.wait_fd() == -1 && !none.needs_timed_updates());
        return 0;
    }

    if (kind <= 1) {  // a FIFO and its writers
        CHECK(stick.open(p.fifo, error));
        CHECK(stick.wait_fd() >= 0 && !stick.needs_timed_updates());
        check_stream(stick, "fifo");
        stick.update(port, 0);  // no writer yet: quiet, centred
        check_state(stick, State());
        check_port(stick, port);
        State st;
        bool in_step = true;  // st is what the stream said
        for (int session = 0; !in.done() && session < 8; ++session) {
            int w = open(p.fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            CHECK(w >= 0);
            // Once out of step, a writer starting with the whole state
            // brings the stick back in step.
            std::vector<uint8_t> bytes;
            if (!in_step || (in.u8() & 3) == 0) {
                st = State();
                bytes = whole_state(in, st);
                st.b = true;
                in_step = true;
            }
            bool well_formed = false;
            std::vector<uint8_t> more = session_bytes(in, in_step ? &st : nullptr, well_formed);
            bytes.insert(bytes.end(), more.begin(), more.end());
            pieces(in, w, bytes, stick, port);
            close(w);
            stick.ask(session & 1, session);  // a real stick takes no notice
            stick.update(port, 0);  // the rest, the writer's end, a half record dropped
            check_port(stick, port);
            stick.update(port, 0);  // quiet until the next writer
            check_port(stick, port);
            // Any bytes leave the model behind.
            in_step = well_formed || more.empty();
            if (in_step) check_state(stick, st);
        }
        return 0;
    }

    // A plain file, read as it grows, emptied and written again.
    int w = open(p.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    CHECK(w >= 0);
    CHECK(stick.open(p.file, error));
    CHECK(stick.wait_fd() == -1 && stick.needs_timed_updates());
    check_stream(stick, "file");
    for (int round = 0; !in.done() && round < 6; ++round) {
        bool well_formed;
        std::vector<uint8_t> junk = session_bytes(in, nullptr, well_formed);
        pieces(in, w, junk, stick, port);
        // Emptied, then the whole state and well-formed records from the
        // start, shorter than what was read before.
        CHECK(ftruncate(w, 0) == 0 && lseek(w, 0, SEEK_SET) == 0);
        State st;
        std::vector<uint8_t> again = whole_state(in, st);
        st.b = true;
        std::vector<uint8_t> more = records(in, in.u8() % 8);
        for (size_t at = 0; at < more.size(); at += 8) st.take(&more[at]);
        again.insert(again.end(), more.begin(), more.end());
        if (again.size() >= junk.size()) {
            // Not shorter: the reader could not tell it was emptied.
            CHECK(ftruncate(w, 0) == 0 && lseek(w, 0, SEEK_SET) == 0);
            continue;
        }
        write_all(w, again.data(), again.size());
        stick.update(port, 0);
        check_port(stick, port);
        check_state(stick, st);
        CHECK(ftruncate(w, 0) == 0 && lseek(w, 0, SEEK_SET) == 0);
        stick.update(port, 0);
        check_state(stick, st);
    }
    close(w);
    return 0;
}
