// The platform boundary on the emulated PC: each routine of platform.h acts on
// the machine's devices and tells the front end.
#include "platform/host/machine.h"

#include <cstdarg>

namespace host {

// Built on the first call, so it is ready whichever routine comes first. Its front end pointer
// starts null, which is why the helpers below test it.
Machine& machine() {
    static Machine m;
    return m;
}

namespace {

void note(const Record& r) {
    if (Frontend* f = machine().frontend) f->note(r);
}

void poll(Frontend::Poll what) {
    if (Frontend* f = machine().frontend) f->poll(what);
}

}  // namespace

}  // namespace host

using host::machine;
using host::Record;

// Polls before peeking, so a key that has just arrived is already in the queue when it is looked
// at.
uint16_t kbd_ready(void) {
    host::poll(host::Frontend::POLL_KEYBOARD);
    return machine().keyboard.peek();
}

uint16_t kbd_read(void) {
    host::Machine& m = machine();
    host::poll(host::Frontend::POLL_KEYBOARD);
    // A return from wait_for_key() promises only that input may have arrived, so the queue is fed
    // and tested again each time round.
    while (m.keyboard.empty()) {
        // With no front end nothing would fill the queue here and the loop would not end.
        if (m.frontend == nullptr) return 0xFFFF;
        m.frontend->wait_for_key();
        host::poll(host::Frontend::POLL_KEYBOARD);
    }
    uint16_t code = m.keyboard.pop();
    Record r(Record::KBD_READ);
    r.key = code;
    host::note(r);
    // A code of 0 is handed back as 0xFFFF, while the record above keeps the 0.
    return code == 0 ? 0xFFFF : code;
}

void delay_ms(uint16_t ms) {
    Record r(Record::DELAY);
    r.ms = ms;
    host::note(r);
    if (host::Frontend* f = machine().frontend) f->delay(ms);
}

// The arguments must end with a null const char*, since the loop stops only there.
int16_t run_program(int16_t mode, const char* file, ...) {
    Record r(Record::RUN_PROGRAM);
    r.mode = mode;
    // A std::string cannot be built from a null pointer, so a missing name is recorded as empty.
    r.file = file ? file : "";
    va_list ap;
    va_start(ap, file);
    while (const char* arg = va_arg(ap, const char*)) r.args.push_back(arg);
    va_end(ap);
    // Noted before the name is resolved, so a start that fails with -1 is recorded too.
    host::note(r);
    std::string host_path;
    host::Machine& m = machine();
    if (file == nullptr || m.frontend == nullptr || !m.dos.resolve(file, host_path, false)) return -1;
    return m.frontend->run(mode, host_path, r.args);
}

void cursor_to(int16_t column, int16_t row) {
    Record r(Record::CURSOR_TO);
    r.column = column;
    r.row = row;
    host::note(r);
    // Column 81 or row 0 is still noted above, but the stored cursor stays where it was.
    if (column < 1 || column > 80 || row < 1 || row > 25) return;
    machine().cursor_column = column;
    machine().cursor_row = row;
}

int16_t find_first(const char* pattern, FindRecord* rec, uint8_t mask) {
    return machine().dos.find_first(pattern, rec, mask);
}

int16_t find_next(FindRecord* rec) { return machine().dos.find_next(rec); }

int16_t delete_file(const char* path) { return machine().dos.delete_file(path); }

int16_t dos_open(const char* path, const char* mode) { return machine().dos.open(path, mode); }

uint16_t dos_read(int16_t handle, void* buffer, uint16_t count) {
    return machine().dos.read(handle, buffer, count);
}

uint16_t dos_write(int16_t handle, const void* buffer, uint16_t count) {
    return machine().dos.write(handle, buffer, count);
}

int16_t dos_close(int16_t handle) { return machine().dos.close(handle); }

int16_t dos_rename(const char* from, const char* to) { return machine().dos.rename(from, to); }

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

uint8_t port_in(uint16_t port) {
    // Any other port reads as all bits set.
    if (port != host::GamePort::kPort) return 0xFF;
    return machine().port.read();
}

void port_out(uint16_t port, uint8_t value) {
    Record r(Record::PORT_OUT);
    r.port = port;
    r.value = value;
    host::note(r);
    // The value goes only into the record; the game port is told just that a write happened.
    if (port == host::GamePort::kPort) machine().port.write();
}

void irq_disable(void) {
    // The flag changes before the note, so a front end that looks at the machine then sees the new
    // state.
    machine().interrupts_enabled = false;
    host::note(Record(Record::IRQ_OFF));
}

void irq_enable(void) {
    machine().interrupts_enabled = true;
    host::note(Record(Record::IRQ_ON));
}

void mouse_call(MouseRegs* regs) {
    Record r(Record::MOUSE_CALL);
    // Copied now because the call overwrites the caller's registers in place. `regs` must not be
    // null.
    r.in = *regs;
    // Call 3 is the one that reports position and buttons, so fresh input is fed in first.
    if (regs->ax == 3) host::poll(host::Frontend::POLL_MOUSE);
    machine().mouse.call(*regs);
    r.out = *regs;
    host::note(r);
}
