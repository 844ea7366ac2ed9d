// Fuzzing the js_event stream reader: any bytes, in any pieces, fed directly
// and read from a file the way the terminal front end follows one.
//
// Checked, for every input:
// - the stick's state is always one the port can show: x and y counts 0 to
//   500, buttons 1 and 2 only, and the port shows just that after an update;
// - reading the input from a file gives what feeding it in the same pieces
//   (the reads the reader makes) gives, and an update ends after a bounded
//   read however much is there (with three bits of the first byte
//   the bytes come after as many records as an update reads);
// - a stream of well-formed records (in step from its first byte) ends in
//   the state the records say, whatever pieces it comes in.
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/host/pc/game_port.h"
#include "platform/host/sticks/stick_jsdev.h"

namespace {

struct State {
    int x, y;
    unsigned buttons;
    bool operator==(const State& o) const { return x == o.x && y == o.y && buttons == o.buttons; }
};

State state_of(const host::JsdevStick& s) {
    State st{s.x(), s.y(), s.buttons()};
    CHECK(st.x >= 0 && st.x <= 500 && st.y >= 0 && st.y <= 500);
    CHECK((st.buttons & ~3u) == 0);
    return st;
}

// Feeds the bytes in pieces that end at `cuts`, checking the state after each.
State feed_in_pieces(const uint8_t* data, size_t size, const std::vector<size_t>& cuts) {
    host::JsdevStick stick;
    size_t from = 0;
    for (size_t i = 0; i <= cuts.size(); ++i) {
        size_t to = i < cuts.size() ? cuts[i] : size;
        stick.feed(data + from, to - from);
        state_of(stick);
        from = to;
    }
    return state_of(stick);
}

// The state well-formed records give, written out from the record format:
// time (4 bytes), value (16 bits, little-endian), type (1 button, 2 axis;
// 0x80 marks the state at start), number.
State model(const uint8_t* data, size_t size) {
    State st{250, 250, 0};
    for (size_t at = 0; at + 8 <= size; at += 8) {
        const uint8_t* r = data + at;
        int value = static_cast<int16_t>(r[4] | r[5] << 8);
        int type = r[6] & 0x7F;
        if (type == 2 && r[7] <= 1) {
            int v = value < -32767 ? -32767 : value;
            int count = 250 + v * 250 / 32767;
            (r[7] == 0 ? st.x : st.y) = count;
        } else if (type == 1 && r[7] < 2) {
            unsigned bit = 1u << r[7];
            st.buttons = value ? st.buttons | bit : st.buttons & ~bit;
        }
    }
    return st;
}

const std::string& stream_file() {
    static const std::string path = [] {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(base) + "/jsdev_fuzz." + std::to_string(getpid());
    }();
    static struct Cleanup {
        ~Cleanup() { unlink(path.c_str()); }
    } cleanup;
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    uint32_t seed = data[0];
    bool well_formed = seed & 1;
    std::vector<uint8_t> bytes(data + 1, data + size);
    if (well_formed) {
        // Records as a driver writes them: a type it has (perhaps marked as
        // the state at start), a button value 0 or 1, axes 0 to 7.
        bytes.resize(bytes.size() / 8 * 8);
        for (size_t at = 0; at < bytes.size(); at += 8) {
            uint8_t* r = &bytes[at];
            bool button = r[6] & 1;
            r[6] = static_cast<uint8_t>((button ? 1 : 2) | (r[6] & 0x80));
            if (button) {
                r[4] &= 1;
                r[5] = 0;
                r[7] &= 7;
            } else {
                r[7] &= 7;
            }
        }
    }

    // With three bits of the first byte set, the bytes come after as many
    // records as one update reads (the stick pushed right), so a second
    // update has to read them.
    bool big = (seed & 14) == 14;
    const size_t bound = host::JsdevStick::kReadBound;
    if (big) {
        std::vector<uint8_t> filler;
        for (size_t at = 0; at < bound; at += 8) {
            std::vector<uint8_t> r = {0, 0, 0, 0, 0xFF, 0x7F, 2, 0};  // axis 0 at 32767
            filler.insert(filler.end(), r.begin(), r.end());
        }
        bytes.insert(bytes.begin(), filler.begin(), filler.end());
    } else {
        std::vector<size_t> cuts;
        for (size_t at = 1; at < bytes.size(); ++at) {
            if (mix(seed * 7919u + static_cast<uint32_t>(at)) % 5 == 0) cuts.push_back(at);
        }
        State pieces = feed_in_pieces(bytes.data(), bytes.size(), cuts);
        if (well_formed) {
            CHECK(pieces == model(bytes.data(), bytes.size()));
            CHECK(feed_in_pieces(bytes.data(), bytes.size(), {}) == pieces);
        }
    }

    // Through a file: the reader takes it in reads of its own.
    const std::string& path = stream_file();
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    CHECK(fd >= 0);
    CHECK(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    close(fd);
    host::JsdevStick stick;
    std::string error;
    CHECK(stick.open(path, error));
    host::GamePort port;
    size_t most = bytes.size() / host::JsdevStick::kReadBound + 2;
    for (size_t k = 0; k < most; ++k) {
        stick.update(port, k);
        // The first update read its bound of records and none of the rest.
        if (k == 0 && big) CHECK(state_of(stick) == (State{500, 250, 0}));
        State st = state_of(stick);
        CHECK(port.attached());
        CHECK(port.x_count() == st.x && port.y_count() == st.y && port.buttons() == st.buttons);
    }
    if (big) {
        CHECK(feed_in_pieces(bytes.data(), bytes.size(), {}) == state_of(stick) || !well_formed);
        return 0;
    }
    // The reads it made: 512 bytes each, the last what was left.
    std::vector<size_t> reads;
    for (size_t at = 512; at < bytes.size(); at += 512) reads.push_back(at);
    CHECK(state_of(stick) == feed_in_pieces(bytes.data(), bytes.size(), reads));
    if (well_formed) CHECK(state_of(stick) == model(bytes.data(), bytes.size()));
    return 0;
}
