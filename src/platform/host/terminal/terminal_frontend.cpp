#include "platform/host/terminal/terminal_frontend.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/terminal/launcher.h"
#include "platform/host/terminal/rep_probe.h"
#include "platform/host/terminal/screen_handoff.h"

namespace host {

namespace {
// Keys parsed ahead of the BIOS buffer, and bytes read ahead of the parser:
// beyond these the terminal's input is left unread, so a paste of any length
// waits in the terminal rather than being thrown away.
constexpr std::size_t kMaxPendingKeys = 64;
constexpr std::size_t kMaxTtyBytes = 4096;
constexpr std::size_t kMaxPendingMouse = 256;
constexpr uint64_t kStickEveryUs = 2000;
// Looks at the terminal closer together than this are one look.
constexpr uint64_t kJustLookedUs = 1000;
}  // namespace

int TerminalFrontend::TtySource::get(int wait_ms) {
    // What has arrived was read when poll() said so; only the rest of a
    // sequence that is cut off is waited for here.
    if (buf_.empty() && fd_ >= 0 && wait_ms > 0) {
        struct pollfd p = {fd_, POLLIN, 0};
        bool got = false;
        if (::poll(&p, 1, wait_ms) > 0) fill(got);
    }
    if (buf_.empty()) return -1;
    int b = buf_.front();
    buf_.pop_front();
    return b;
}

bool TerminalFrontend::TtySource::fill(bool& got) {
    got = false;
    if (fd_ < 0) return false;
    while (buf_.size() < kMaxTtyBytes) {
        unsigned char chunk[1024];
        ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n > 0) {
            buf_.insert(buf_.end(), chunk, chunk + n);
            got = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return true;
        return false;  // end of file or an error: the terminal has gone
    }
    return true;
}

TerminalFrontend::TerminalFrontend(Machine& machine, Terminal& terminal, const Display& display,
                                   std::unique_ptr<Stick> stick, FrontendOptions options)
    : m_(machine),
      term_(terminal),
      presenter_(display),
      options_(options),
      stick_(std::move(stick)),
      source_(terminal.fd()) {
    if (!stick_) stick_ = std::make_unique<NoStick>();
    tty_alive_ = terminal.fd() >= 0;
    const TermCaps& caps = display.caps;
    if (options_.title.empty()) {
    } else if (caps.status_line_title && !caps.tsl.empty()) {
        title_start_ = caps.tsl;
        title_end_ = caps.fsl.empty() ? std::string("\a") : caps.fsl;
    } else if (caps.xterm_like) {
        title_start_ = "\x1b]2;";
        title_end_ = "\a";
    }
}

uint64_t TerminalFrontend::now_us() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

void TerminalFrontend::start() {
    started_ = true;
    m_.frontend = this;
    update_stick(now_us());
    term_.configure(presenter_.display().caps, options_.mouse);
    take_again();
    // Keys the caller had read and not used come before anything typed since.
    put_back(handoff_keys());
}

HandedKeys TerminalFrontend::take_unused() {
    HandedKeys keys;
    while (!m_.keyboard.empty()) keys.codes.push_back(m_.keyboard.pop());
    keys.codes.insert(keys.codes.end(), keys_.begin(), keys_.end());
    keys_.clear();
    keys.bytes = source_.take_all();
    return keys;
}

void TerminalFrontend::put_back(const HandedKeys& keys) {
    keys_.insert(keys_.begin(), keys.codes.begin(), keys.codes.end());
    source_.unget_all(keys.bytes);
}

void TerminalFrontend::finish() {
    if (!started_ || finished_) return;
    finished_ = true;
    if (m_.frontend == this) m_.frontend = nullptr;
    // Keys typed while the mouse is quieted are read with its reports.
    if (tty_alive_ && options_.mouse && term_.taken()) quiet_mouse();
    // What this program read and did not use is its caller's to read next.
    handoff_leave(take_unused());
    const uint16_t* page = reinterpret_cast<const uint16_t*>(m_.video.bytes());
    if (tty_alive_) {
        const TermCaps& caps = presenter_.display().caps;
        // Without an alternate screen to leave, the program's screen is
        // cleared away at least (and the last one, when kept, written anew).
        if (caps.smcup.empty()) term_.write_all(caps.sgr0 + caps.clear);
        if (title_saved_) term_.write_all("\x1b[23;2t");  // the terminal's own title back
        term_.give_back();
        if (options_.keep_last_screen) term_.write_all(final_text(page, presenter_.display()));
    } else if (term_.fd() < 0 && options_.keep_last_screen) {
        // No terminal at all: the last screen goes to standard output, as
        // plain text unless that is a terminal.
        std::string text = final_text(page, presenter_.display(), isatty(1) != 0);
        for (std::size_t done = 0; done < text.size();) {
            ssize_t w = ::write(1, text.data() + done, text.size() - done);
            if (w <= 0) break;
            done += static_cast<std::size_t>(w);
        }
    }
}

bool TerminalFrontend::pump(int wait_ms) {
    struct pollfd fds[3];
    int n = 0, tty = -1, wake = -1, stick = -1;
    // While keys are backed up, the terminal is not read (nor watched).
    bool backed_up = keys_.size() >= kMaxPendingKeys || source_.buffered() >= kMaxTtyBytes;
    if (tty_alive_ && !backed_up) tty = n, fds[n++] = {term_.fd(), POLLIN, 0};
    if (Terminal::wake_fd() >= 0) wake = n, fds[n++] = {Terminal::wake_fd(), POLLIN, 0};
    if (stick_->wait_fd() >= 0) stick = n, fds[n++] = {stick_->wait_fd(), POLLIN, 0};
    int ready = ::poll(fds, static_cast<nfds_t>(n), wait_ms);
    bool arrived = false;
    if (ready > 0 && wake >= 0 && (fds[wake].revents & POLLIN)) {
        char drain[64];
        while (::read(Terminal::wake_fd(), drain, sizeof drain) > 0) {
        }
        int columns = 0, rows = 0;
        term_.size(columns, rows);
        if (columns > 0) presenter_.resize(columns, rows);
        need_frame_ = true;  // redrawn, or the too-small message shown
        arrived = true;
    }
    if (Terminal::redraw_needed()) {
        presenter_.invalidate();
        need_frame_ = true;
    }
    if (tty >= 0 && ready > 0 && fds[tty].revents) {
        bool got = false;
        short ev = fds[tty].revents;
        bool alive = source_.fill(got);
        // What was still to be read comes first; a hang-up with nothing
        // left, or an error, is the end of the terminal.
        if (!alive || (ev & (POLLERR | POLLNVAL)) || ((ev & POLLHUP) && !got)) {
            tty_alive_ = false;  // stop watching it
            source_.close();
            term_.give_back();  // its modes put back as far as they can be
            if (options_.on_hangup) options_.on_hangup();
        }
        arrived |= got;
    }
    InputEvent e;
    while (keys_.size() < kMaxPendingKeys && parser_.next(source_, e)) {
        arrived = true;
        if (e.kind == InputEvent::KEY) {
            keys_.push_back(e.key);
        } else if (e.kind == InputEvent::POSITION) {
            if (awaiting_positions_) positions_.push_back(e);  // a late answer is dropped
        } else {
            // A flood of motion: the oldest plain moves go first.
            if (mouse_.size() >= kMaxPendingMouse) {
                for (auto it = mouse_.begin(); it != mouse_.end(); ++it)
                    if (it->motion && it->button == 3) {
                        mouse_.erase(it);
                        break;
                    }
            }
            if (mouse_.size() < kMaxPendingMouse) mouse_.push_back(e);
        }
    }
    uint64_t now = now_us();
    // A stick that is waited on is read only when the wait says it has
    // news: a still one costs nothing between the waits.
    bool stick_news = stick >= 0 && ready > 0 && fds[stick].revents;
    if (stick_news || (stick_->needs_timed_updates() && port_read_ && now - last_stick_us_ >= kStickEveryUs)) {
        update_stick(now);
        arrived |= stick_news;
    }
    last_pump_us_ = now;
    return arrived;
}

bool TerminalFrontend::await_positions(std::size_t count, int wait_ms) {
    uint64_t end = now_us() + static_cast<uint64_t>(wait_ms) * 1000u;
    awaiting_positions_ = true;
    for (;;) {
        if (positions_.size() >= count || !tty_alive_) break;
        uint64_t now = now_us();
        if (now >= end) break;
        pump(static_cast<int>((end - now + 999) / 1000));
    }
    awaiting_positions_ = false;
    return positions_.size() >= count;
}

unsigned TerminalFrontend::probe_rep() {
    if (!tty_alive_ || !term_.taken()) return 0;
    RepProbe probe = rep_probe_request(presenter_);
    unsigned kinds = 0;
    if (probe.asked != 0) {
        positions_.clear();
        if (term_.write_all(probe.request)) {
            await_positions(static_cast<std::size_t>(probe.answers), kAnswerWaitMs);
            kinds = rep_probe_result(probe, std::vector<InputEvent>(positions_.begin(), positions_.end()));
        }
        positions_.clear();
        need_frame_ = true;
    }
    presenter_.set_rep_kinds(kinds);
    return kinds;
}

void TerminalFrontend::quiet_mouse() {
    // The terminal answers the position request only after it has taken in
    // the order before it: what it reported until then arrives first.  On
    // row 2, where an answer is no key.
    const TermCaps& caps = presenter_.display().caps;
    positions_.clear();
    if (term_.write_all(std::string(Terminal::mouse_off()) + expand(caps.cup, 1, 0) + "\x1b[6n"))
        await_positions(1, kAnswerWaitMs);
    positions_.clear();
    mouse_.clear();
}

void TerminalFrontend::update_stick(uint64_t now) {
    stick_->update(m_.port, now / 1000);
    last_stick_us_ = now;
    port_read_ = false;
    m_.port.set_source(stick_->source());
    show_title();
}

void TerminalFrontend::on_port_in(uint16_t port) {
    if (port != GAME_PORT || port_read_) return;
    // The first read since the last update: a stick that is polled may have
    // gone unread for a while, the program having had no use for it.
    if (stick_->needs_timed_updates()) {
        uint64_t now = now_us();
        if (now - last_stick_us_ >= kStickEveryUs) update_stick(now);
    }
    port_read_ = true;
}

void TerminalFrontend::on_stick_query() {
    // A stick that is neither waited on nor polled is looked at only now.
    if (stick_->wait_fd() < 0 && !stick_->needs_timed_updates()) update_stick(now_us());
}

void TerminalFrontend::show_title() {
    if (title_start_.empty() || !tty_alive_ || !started_ || finished_ || given_back_) return;
    std::string title = printable(options_.title + ": " + m_.port.source());
    if (title == title_shown_) return;
    std::string out;
    if (!title_saved_ && presenter_.display().caps.xterm_like) {
        out += "\x1b[22;2t";  // the terminal's own title onto its stack
        title_saved_ = true;
    }
    out += title_start_ + title + title_end_;
    term_.write_all(out);
    title_shown_ = title;
}

void TerminalFrontend::on_stick_ask(int16_t stick, int16_t move) {
    stick_->ask(stick, move);
    update_stick(now_us());
}

void TerminalFrontend::apply(bool mouse_poll) {
    while (!keys_.empty() && m_.keyboard.push(keys_.front())) keys_.pop_front();
    // Each change of the buttons stays until a mouse read has seen it, so a
    // press and its release that arrive together still make a click.
    while (!mouse_.empty()) {
        const InputEvent& e = mouse_.front();
        uint16_t before = m_.mouse.buttons();
        uint16_t after = mouse_buttons_after(e, before);
        if (after != before && unseen_click_) break;
        m_.mouse.move_to(e.column * 8, e.row * 8);
        m_.mouse.set_buttons(after);
        if (after != before) unseen_click_ = true;
        mouse_.pop_front();
    }
    if (mouse_poll) unseen_click_ = false;  // the read that follows sees it
}

void TerminalFrontend::compose(Screen& s) const {
    const uint8_t* page = m_.video.bytes();
    for (int i = 0; i < Screen::kColumns * Screen::kRows; ++i)
        s.cells[i] = static_cast<uint16_t>(page[2 * i] | page[2 * i + 1] << 8);
    if (m_.mouse.cursor_shown()) {
        int column = m_.mouse.x() / 8, row = m_.mouse.y() / 8;
        if (column >= 0 && column < Screen::kColumns && row >= 0 && row < Screen::kRows) {
            uint16_t& cell = s.cells[row * Screen::kColumns + column];
            cell = static_cast<uint16_t>((cell & 0x77FF) ^ 0x7700);  // the driver's text cursor
        }
    }
    s.cursor_column = m_.cursor_column - 1;
    s.cursor_row = m_.cursor_row - 1;
    // The library parks the text cursor on the bottom-right cell while it
    // shows none: there the terminal's is hidden.
    s.cursor_visible = !(m_.cursor_column == Screen::kColumns && m_.cursor_row == Screen::kRows);
}

int TerminalFrontend::cursor_cell() const {
    return (m_.cursor_row - 1) * Screen::kColumns + (m_.cursor_column - 1);
}

int TerminalFrontend::mouse_cell() const {
    return m_.mouse.cursor_shown() ? (m_.mouse.y() / 8) * Screen::kColumns + m_.mouse.x() / 8 : -1;
}

bool TerminalFrontend::dirty() const {
    if (need_frame_ || m_.video.generation() != shown_generation_) return true;
    return cursor_cell() != shown_cursor_ || mouse_cell() != shown_mouse_;
}

void TerminalFrontend::note_look(bool activity) {
    uint64_t generation = m_.video.generation();
    int cursor = cursor_cell(), mouse = mouse_cell();
    bool same = generation == looked_generation_ && cursor == looked_cursor_ && mouse == looked_mouse_;
    if (activity || !same) quiet_looks_ = 0;
    else if (quiet_looks_ < kIdlePolls) ++quiet_looks_;
    looked_generation_ = generation;
    looked_cursor_ = cursor;
    looked_mouse_ = mouse;
    if (changed_since_us_ == 0 && dirty()) changed_since_us_ = now_us();
}

uint64_t TerminalFrontend::frame_due_us() const {
    uint64_t due = last_frame_us_ + kFrameUs;
    if (!settled() && changed_since_us_ != 0 && changed_since_us_ + kFrameUs > due) due = changed_since_us_ + kFrameUs;
    return due;
}

void TerminalFrontend::present() {
    if (!tty_alive_ || !term_.taken() || !dirty()) return;
    uint64_t now = now_us();
    if (now < frame_due_us()) return;  // frame_wait_ms() brings us back
    Screen s;
    compose(s);
    shown_generation_ = m_.video.generation();
    shown_cursor_ = cursor_cell();
    shown_mouse_ = mouse_cell();
    need_frame_ = false;
    std::string bytes = presenter_.frame(s);
    if (bytes.empty()) return;
    if (!term_.write_all(bytes)) {
        // What the terminal shows is no longer what the presenter thinks:
        // the next frame draws everything again.
        presenter_.invalidate();
        need_frame_ = true;
    }
    bytes_written_ += bytes.size();
    ++frames_written_;
    last_frame_us_ = now;
    changed_since_us_ = 0;
}

int TerminalFrontend::frame_wait_ms(int wait_ms) const {
    if (!tty_alive_ || !dirty()) return wait_ms;
    uint64_t now = now_us(), due = frame_due_us();
    if (now >= due) return 0;
    int frame = static_cast<int>((due - now + 999) / 1000);
    return wait_ms < 0 || frame < wait_ms ? frame : wait_ms;
}

int TerminalFrontend::idle_wait_ms() const {
    if ((stick_->needs_timed_updates() && port_read_) || !tty_alive_) return kIdleWaitMs;
    return -1;
}

void TerminalFrontend::poll(Poll what) {
    // Input the program has yet to take: keys, and mouse reports when it
    // reads the mouse (a release waiting for a mouse read that never comes
    // is not news).
    bool mouse_poll = what == POLL_MOUSE;
    auto pending_input = [&] { return !m_.keyboard.empty() || !keys_.empty() || (mouse_poll && !mouse_.empty()); };
    bool pending = pending_input();
    // A look straight after the last one (a program's check for a key as
    // a delay ends) needs no look of its own at the terminal.
    bool just_looked = now_us() - last_pump_us_ < kJustLookedUs && source_.buffered() == 0 && !pending;
    bool arrived = false;
    if (!settled() || pending) {
        if (!just_looked) arrived = pump(0);
    } else {
        // The program is spinning on input that is not there, with nothing
        // more to draw: wait for some, or until a frame is due.
        arrived = pump(frame_wait_ms(idle_wait_ms()));
    }
    apply(mouse_poll);
    note_look(arrived || pending_input());
    // A frame once the program has settled, or when a change has waited a
    // frame's time for that (present() tells which).
    present();
}

void TerminalFrontend::wait_for_key() {
    // Waiting for a key, the program has nothing more to draw.
    quiet_looks_ = kIdlePolls;
    present();
    pump(frame_wait_ms(idle_wait_ms()));
    apply(false);
    present();
}

void TerminalFrontend::delay(uint16_t ms) {
    uint64_t end = now_us() + static_cast<uint64_t>(ms) * 1000u;
    quiet_looks_ = kIdlePolls;  // a pause: what it has drawn is the screen for now
    present();
    for (;;) {
        uint64_t now = now_us();
        if (now >= end) break;
        pump(frame_wait_ms(static_cast<int>((end - now + 999) / 1000)));
        apply(false);
        present();
    }
    // The pause's waits took in what a stick that is waited on had to say.
    if (stick_->needs_timed_updates()) update_stick(now_us());
    quiet_looks_ = 0;  // what comes after the pause is drawn anew
}

void TerminalFrontend::give_back() {
    if (!tty_alive_) return;
    if (title_saved_) term_.write_all("\x1b[23;2t");  // its own title back
    title_saved_ = false;
    title_shown_.clear();
    given_back_ = true;
    term_.give_back();
}

void TerminalFrontend::lend() {
    if (tty_alive_) term_.lend();
}

void TerminalFrontend::take_again() {
    if (!tty_alive_) return;
    term_.take();
    given_back_ = false;
    show_title();
    int columns = 0, rows = 0;
    term_.size(columns, rows);
    if (columns > 0) presenter_.resize(columns, rows);
    presenter_.invalidate();
    need_frame_ = true;
}

int16_t TerminalFrontend::run(int16_t mode, const std::string& host_path, const std::vector<std::string>& args) {
    quiet_looks_ = 0;
    bool replacing = mode == RUN_REPLACE;
    // The program started finds the screen as it is and the keys read here
    // and not used; it gives the terminal back in this program's modes, or,
    // replacing it, in those this one found.
    HandedKeys keys = take_unused();
    struct termios modes;
    bool have_modes = tty_alive_ && (replacing ? term_.modes_found(modes) : term_.modes_now(modes));
    ScreenHandoff handoff(m_, keys, have_modes ? &modes : nullptr, replacing);
    lend();
    if (replacing) {
        int error = exec_program(host_path, args);
        take_again();
        put_back(keys);
        note_start_error(m_, error);
        return -1;
    }
    Terminal::child_running(true);
    StartReport how;
    int status = run_and_wait(host_path, args, &how);
    Terminal::child_running(false);
    take_again();
    HandedKeys left;
    if (handoff.left_keys(left)) put_back(left);
    // The mouse was the other program's meanwhile: what was queued here
    // before it started is past, and a button held then was let go to it.
    // The terminal reports nothing while no program has it, so none is held
    // until it reports a press.
    mouse_.clear();
    unseen_click_ = false;
    m_.mouse.set_buttons(0);
    if (status == -1) note_start_error(m_, how.error);
    if (ended_at_once(status, how.signal, how.ms, m_.start_reason, m_.start_detail)) return -1;
    return static_cast<int16_t>(status);
}

}  // namespace host
