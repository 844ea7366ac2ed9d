// A Linux joystick device, or any file or FIFO that carries the kernel
// joystick API's 8-byte js_event records (time, value, type, number; INIT
// events included), followed as its events come.  Anything else is refused.
// A joystick device's axes and buttons are taken by what they are, from its
// axis and button maps (stick_jsmap.h); its stick B is there when the maps
// give it one.  A file or FIFO has no maps (nor has a device that does not
// give them): its axes 0 and 1 and buttons 0 and 1 are stick A, axes 2 and
// 3 and buttons 2 and 3 stick B (the port's buttons 3 and 4), plugged in
// from the first record that names one of them on.
//
// An update reads a bounded amount.  When a FIFO's writer goes away its half
// record is dropped and the FIFO waits, quiet, for the next writer; a plain
// file at its end is read again as it grows, and from its start once it is
// shorter than what was read (emptied and written again).  Either way the port keeps the
// last state.  A device that goes away leaves the port empty.  Bytes that
// cannot be a record (a type other than axis or button, a button value other
// than 0 or 1) are skipped one at a time until records line up again.
#ifndef HOST_STICK_JSDEV_H
#define HOST_STICK_JSDEV_H

#include <cstddef>
#include <string>

#include <sys/types.h>

#include "platform/host/sticks/stick.h"
#include "platform/host/sticks/stick_jsmap.h"

namespace host {

class JsdevStick : public Stick {
public:
    JsdevStick() { use_map(js_stream_port_map()); }
    ~JsdevStick() override;
    // False, with the reason, when the path cannot be opened.
    bool open(const std::string& path, std::string& error);
    // A device or a FIFO is waited on; a plain file is read as it grows.
    int wait_fd() const override { return kind_ != PLAIN ? fd_ : -1; }
    void update(GamePort& port, uint64_t now_ms) override;
    // A device's own name (", unplugged" once it has gone); for a file or
    // FIFO "js_event file NAME", NAME its last part.
    std::string source() const override;

    // One record taken in (also what tests feed).
    void take(const unsigned char record[8]);
    // Whether eight bytes can be a js_event record.
    static bool plausible(const unsigned char record[8]);
    // Bytes of the stream taken in, in any pieces.
    void feed(const unsigned char* bytes, std::size_t count);
    // At most this many bytes are read by one update.
    static constexpr std::size_t kReadBound = 8 * 1024;
    int x() const { return x_; }
    int y() const { return y_; }
    // Stick A's two buttons.
    unsigned buttons() const { return buttons_ & 3; }
    bool has_b() const { return b_seen_; }
    int b_x() const { return b_x_; }
    int b_y() const { return b_y_; }
    unsigned b_buttons() const { return buttons_ >> 2; }
    // Which of the stream's axes and buttons feed the port.
    const JsPortMap& port_map() const { return map_; }
    // A device's own name (JSIOCGNAME); "" for a file or FIFO.
    const std::string& device_name() const { return name_; }

private:
    enum Kind { DEVICE, FIFO, PLAIN };
    // A FIFO whose writer has gone: the half record goes, and the FIFO is
    // opened afresh so that it is quiet until another writer comes.
    void writer_gone();
    void drop();
    // A plain file now shorter than what was read of it was emptied (and
    // perhaps refilled): it is read again from its start.  True when so.
    bool emptied();
    // A device's maps and name, read once it is open.
    void read_maps(dev_t rdev);
    void use_map(const JsPortMap& map);

    std::string path_;
    Kind kind_ = PLAIN;
    int fd_ = -1;
    bool gone_ = false;      // the device went away: the port reads 0xFF
    bool lost_ = false;      // bytes were skipped: the next record must be followed by another
    unsigned char pending_[16];
    int have_ = 0;
    uint64_t offset_ = 0;    // of a plain file, how far it has been read
    int x_ = 250, y_ = 250;
    int b_x_ = 250, b_y_ = 250;
    bool b_seen_ = false;
    unsigned buttons_ = 0;  // bits 0 to 3: the port's buttons 1 to 4
    JsPortMap map_ = js_stream_port_map();
    // For each axis and button number of the stream, what it feeds: 0 to 3
    // (stick A's X and Y, stick B's; the port's buttons 1 to 4), or -1.
    int8_t axis_role_[256];
    int8_t button_role_[256];
    std::string name_;
    bool maps_read_ = false;  // the device gave its maps (map_ is theirs)
};

}  // namespace host

#endif
