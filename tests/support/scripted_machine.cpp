/*
 * Plays a script against the emulated PC and records what the program does. Steps wait in two
 * queues, one keyed by poll count and one by virtual microseconds; poll, delay and wait_for_key
 * move those counters on and then call due, which runs the steps that have been reached. The on_
 * callbacks append to one log, which the tests query afterwards. Started programs are looked up by
 * canonical host path, and one that replaces its caller unwinds it with an exception that run_app
 * catches.
 */
#include "support/scripted_machine.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace host {

namespace {

// Thrown through the program when it replaced itself with another program.
struct Replaced {
    std::string file;
    std::vector<std::string> args;
};

}  // namespace

namespace act {

Action key(uint16_t code) {
    return [code](Machine& m) { m.keyboard.push(code); };
}

Action type(const std::string& text) {
    // The text is captured by value because the step runs long after the caller's string may be
    // gone.
    return [text](Machine& m) {
        for (unsigned char c : text) m.keyboard.push(key_for_char(c));
    };
}

Action mouse_to(int x, int y) {
    return [x, y](Machine& m) { m.mouse.move_to(x, y); };
}

Action buttons(uint16_t word) {
    return [word](Machine& m) { m.mouse.set_buttons(word); };
}

Action stick(int x_count, int y_count, unsigned buttons) {
    return [=](Machine& m) { m.port.set_stick(x_count, y_count, buttons); };
}

Action stick_b(int x_count, int y_count, unsigned buttons) {
    return [=](Machine& m) { m.port.set_stick_b(x_count, y_count, buttons); };
}

Action unplug_stick() {
    return [](Machine& m) { m.port.detach(); };
}

}  // namespace act

void machine_reset() {
    Machine& m = machine();
    m.video = Video();
    m.keyboard.clear();
    m.mouse = MouseDriver();
    m.port = GamePort();
    // Files are closed while the old FileServices is still there; the next line overwrites it.
    m.files.close_all();
    m.files = FileServices();  // no search, kept folder names or handle left from before
    m.interrupts_enabled = true;
    m.cursor_column = 1;
    m.cursor_row = 1;
    m.frontend = nullptr;
    m.start_failure.clear();
    m.start_reason = RUN_STARTED;
    m.start_detail = 0;
    m.program_dir.clear();
    m.program_dir_is_own = false;
}

ScriptedMachine::ScriptedMachine() {
    std::string base = std::filesystem::temp_directory_path().string() + "/pcXXXXXX";
    // mkdtemp writes the chosen name over the XXXXXX, so it needs a writable buffer with its own
    // terminating zero.
    std::vector<char> name(base.begin(), base.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a test directory");
    dir_ = name.data();
    attach();
}

ScriptedMachine::ScriptedMachine(const std::string& dir) : dir_(dir), own_dir_(false) { attach(); }

void ScriptedMachine::attach() {
    // The reset has to come first: it replaces the file services and clears the front end, and
    // would undo the settings below.
    machine_reset();
    Machine& m = machine();
    m.files.root = dir_;
    m.files.cwd = dir_;
    m.frontend = this;
}

ScriptedMachine::~ScriptedMachine() {
    Machine& m = machine();
    // Another machine may have attached itself since, and its registration must survive this one's
    // end.
    if (m.frontend == this) m.frontend = nullptr;
    m.files.close_all();
    if (!own_dir_) return;
    // With an error code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

// A multimap keeps equal keys in insertion order, so steps for the same poll run in the order they
// were added.
void ScriptedMachine::at_poll(uint64_t poll, Action action) { by_poll_.emplace(poll, std::move(action)); }

void ScriptedMachine::at_ms(uint64_t ms, Action action) { by_time_.emplace(ms * 1000, std::move(action)); }

void ScriptedMachine::due() {
    while (!by_poll_.empty() && by_poll_.begin()->first <= polls_) {
        // The step is copied out and erased before it runs, so it may itself add steps; the loop
        // then looks at the new front of the queue. Poll steps that are due run before timed ones.
        Action a = by_poll_.begin()->second;
        by_poll_.erase(by_poll_.begin());
        a(machine());
    }
    while (!by_time_.empty() && by_time_.begin()->first <= clock_us_) {
        Action a = by_time_.begin()->second;
        by_time_.erase(by_time_.begin());
        a(machine());
    }
}

void ScriptedMachine::paste(const std::string& text) {
    for (unsigned char ch : text) pasted_.push_back(key_for_char(ch));
}

void ScriptedMachine::feed_paste() {
    Keyboard& k = machine().keyboard;
    // What does not fit in the keyboard buffer stays queued, in order, for the next poll or delay.
    while (!pasted_.empty() && k.size() < Keyboard::kCapacity) {
        k.push(pasted_.front());
        pasted_.pop_front();
    }
}

void ScriptedMachine::follow(Stick* stick) {
    followed_ = stick;
    // The port takes on the stick's state at once, without waiting for the program to fire it. A
    // null pointer ends the following.
    if (followed_) followed_->update(machine().port, clock_us_ / 1000);
}

void ScriptedMachine::on_stick_ask(int16_t stick, int16_t move) {
    if (recording) {
        Record r(Record::STICK_ASK);
        r.stick = stick;
        r.move = move;
        log_.push_back(r);
    }
    if (followed_) {
        // The stick hears the request before it updates the port, so the port reflects its state
        // after the request.
        followed_->ask(stick, move);
        followed_->update(machine().port, clock_us_ / 1000);
    }
}

void ScriptedMachine::poll(Poll) {
    // Pasted keys enter the buffer before this poll's steps run, so they come ahead of a key
    // scripted for the same poll.
    feed_paste();
    ++polls_;
    clock_us_ += poll_cost_us;
    // The count is raised first, so the first poll is number 1. With a limit of 5 the fifth poll
    // still passes and the sixth throws, before its steps run.
    if (polls_ > poll_limit) {
        throw Stuck("the program polled " + std::to_string(polls_) +
                    " times without finishing; the script has " +
                    (script_done() ? "nothing left" : "steps left"));
    }
    due();
}

void ScriptedMachine::wait_for_key() {
    if (!by_poll_.empty()) return;  // the next poll brings the next step
    if (by_time_.empty()) throw Stuck("the program waits for a key that the script never sends");
    // With only timed steps left, the clock jumps to the earliest one: a step at 250 ms sets it to
    // 250000 and runs at once, with no real waiting.
    clock_us_ = by_time_.begin()->first;
    due();
}

void ScriptedMachine::delay(uint16_t ms) {
    clock_us_ += static_cast<uint64_t>(ms) * 1000;
    // Here steps run before the paste is topped up, so a key scripted within the delay goes ahead
    // of text still waiting outside the buffer.
    due();
    feed_paste();
}

void ScriptedMachine::program(const std::string& name, Program body) {
    write_file(name, "");
    // run looks programs up by the same canonical form, so a path spelled with ".." or through a
    // symbolic link still finds its entry.
    programs_[std::filesystem::weakly_canonical(host_path(name)).string()] = std::move(body);
}

void ScriptedMachine::program_at(const std::string& path, Program body) {
    // The unnamed stream creates or empties the file and closes it at the end of the statement.
    std::ofstream(path, std::ios::binary | std::ios::trunc);
    std::filesystem::permissions(path, std::filesystem::perms(0755));
    programs_[std::filesystem::weakly_canonical(path).string()] = std::move(body);
}

void ScriptedMachine::program_fails(const std::string& name, int16_t reason, int16_t detail) {
    write_file(name, "");
    failing_[std::filesystem::weakly_canonical(host_path(name)).string()] = {reason, detail};
}

int16_t ScriptedMachine::run(int16_t mode, const std::string& path, const std::vector<std::string>& args) {
    std::string key = std::filesystem::weakly_canonical(path).string();
    // Failures are looked up first, so a name registered both as a program and as failing does not
    // start.
    auto failing = failing_.find(key);
    if (failing != failing_.end()) {
        machine().start_reason = failing->second.first;
        machine().start_detail = failing->second.second;
        return -1;
    }
    auto it = programs_.find(key);
    if (it == programs_.end()) {  // a file, but not a program this machine can start
        machine().start_reason = RUN_NOT_PROGRAM;
        return -1;
    }
    int status = it->second(args);
    // The body has already run to its end here. Throwing instead of returning keeps the caller
    // from continuing after it was replaced, and its own status is dropped.
    if (mode == RUN_REPLACE) throw Replaced{path, args};
    return static_cast<int16_t>(status);
}

ScriptedMachine::Outcome ScriptedMachine::run_app(int (*entry)(int, char**), const std::vector<std::string>& argv) {
    // Each argument gets a writable, zero-terminated copy, as a C entry routine may alter its
    // argv. Two arguments give a count of 2 and three pointers, the last one null.
    std::vector<std::vector<char>> storage;
    for (const std::string& a : argv) storage.emplace_back(a.begin(), a.end()), storage.back().push_back('\0');
    std::vector<char*> pointers;
    for (auto& s : storage) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    Outcome out;
    try {
        // Only a replacement is caught; Stuck passes through to the test.
        out.status = entry(static_cast<int>(argv.size()), pointers.data());
    } catch (const Replaced& r) {
        out.replaced = true;
        out.file = r.file;
        out.args = r.args;
    }
    return out;
}

std::vector<Record> ScriptedMachine::calls(Record::Kind kind) const {
    std::vector<Record> out;
    for (const Record& r : log_) {
        if (r.kind == kind) out.push_back(r);
    }
    return out;
}

std::vector<uint16_t> ScriptedMachine::mouse_services() const {
    std::vector<uint16_t> out;
    for (const Record& r : log_) {
        // AX is taken from the registers handed in, since the driver may return a result in the
        // same register.
        if (r.kind == Record::MOUSE_CALL) out.push_back(r.in.ax);
    }
    return out;
}

std::string ScriptedMachine::text(int column, int row, int length) const {
    std::string out;
    const uint8_t* b = machine().video.bytes();
    for (int i = 0; i < length; ++i) {
        // A row is 80 cells of two bytes, character first, counted from 0: column 3 of row 2 is at
        // 2 * 160 + 6 = 326. A text longer than its row runs on into the next, and one that
        // reaches the end of video memory comes back shorter than `length`.
        int at = row * 160 + (column + i) * 2;
        if (at < 0 || at + 1 >= static_cast<int>(Video::kBytes)) break;
        out.push_back(static_cast<char>(b[at]));
    }
    return out;
}

uint8_t ScriptedMachine::attr(int column, int row) const {
    // The attribute is the cell's high byte: 0x1F41 gives 0x1F.
    return static_cast<uint8_t>(machine().video.cell(column, row) >> 8);
}

bool ScriptedMachine::attrs_are(int column, int row, int length, uint8_t a) const {
    const uint8_t* b = machine().video.bytes();
    for (int i = 0; i < length; ++i) {
        // The attribute follows its character, hence the + 1. A length of 0 gives true.
        if (b[row * 160 + (column + i) * 2 + 1] != a) return false;
    }
    return true;
}

std::vector<uint8_t> ScriptedMachine::screen() const {
    const uint8_t* b = machine().video.bytes();
    return std::vector<uint8_t>(b, b + VID_PAGE_BYTES);
}

void ScriptedMachine::fill_pattern() {
    static const struct Page {
        uint8_t bytes[VID_PAGE_BYTES];
        Page() {
            // Cell 0 is 'A' with attribute 0x01 and cell 1 is 'h' with 0x06. Attributes stay
            // within 0x01 to 0x7E, and the cell one row down, 80 further on, differs as well: its
            // letter is 14 places on and its attribute 22, both wrapping round.
            for (int i = 0; i < 2000; ++i) {
                bytes[2 * i] = static_cast<uint8_t>('A' + (i * 7) % 26 + (i % 2) * 32);
                bytes[2 * i + 1] = static_cast<uint8_t>(0x01 + (i * 5) % 0x7E);
            }
        }
    } page;
    machine().video.store(0, page.bytes, sizeof page.bytes);
}

void ScriptedMachine::write_file(const std::string& name, const std::string& bytes) {
    std::ofstream f(host_path(name), std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool ScriptedMachine::read_file(const std::string& name, std::string& bytes) const {
    std::ifstream f(host_path(name), std::ios::binary);
    // A file that cannot be opened leaves `bytes` as it was.
    if (!f) return false;
    std::ostringstream s;
    // An empty file sets the fail bit on `s`, but str() still gives an empty string and the result
    // is true.
    s << f.rdbuf();
    bytes = s.str();
    return true;
}

bool ScriptedMachine::exists(const std::string& name) const {
    return std::filesystem::exists(host_path(name));
}

void ScriptedMachine::on_key_read(uint16_t code) {
    if (!recording) return;
    Record r(Record::KBD_READ);
    r.key = code;
    log_.push_back(r);
}

void ScriptedMachine::on_delay(uint16_t ms) {
    if (!recording) return;
    Record r(Record::DELAY);
    r.ms = ms;
    log_.push_back(r);
}

void ScriptedMachine::on_run_program(int16_t mode, const char* file, const std::vector<std::string>& args) {
    if (!recording) return;
    Record r(Record::RUN_PROGRAM);
    r.mode = mode;
    r.file = file;
    r.args = args;
    log_.push_back(r);
}

void ScriptedMachine::on_cursor_to(int16_t column, int16_t row) {
    if (!recording) return;
    Record r(Record::CURSOR_TO);
    r.column = column;
    r.row = row;
    log_.push_back(r);
}

void ScriptedMachine::on_port_out(uint16_t port, uint8_t value) {
    // The stick is updated before the recording check, so it is followed even when nothing is
    // logged.
    if (followed_ && port == GAME_PORT) followed_->update(machine().port, clock_us_ / 1000);
    if (!recording) return;
    Record r(Record::PORT_OUT);
    r.port = port;
    r.value = value;
    log_.push_back(r);
}

void ScriptedMachine::on_irq(bool enabled) {
    if (recording) log_.emplace_back(enabled ? Record::IRQ_ON : Record::IRQ_OFF);
}

void ScriptedMachine::on_mouse_call(const MouseRegs& in, const MouseRegs& out) {
    if (!recording) return;
    Record r(Record::MOUSE_CALL);
    r.in = in;
    r.out = out;
    log_.push_back(r);
}

}  // namespace host
