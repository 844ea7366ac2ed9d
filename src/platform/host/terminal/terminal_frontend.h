// The terminal front end: the emulated PC shown on a real terminal and fed
// from its keyboard and mouse and from a joystick.
//
// The modules poll without pauses; here a run of empty polls turns into
// waits on the terminal and the joystick: without end when nothing but input
// can change anything (no stick to follow, no frame due), so that a program
// waiting for a key sleeps in the kernel and still sees the key at once;
// short ones while a stick must be polled and the program reads the game
// port.  A program that has stopped reading the port (a screen with nothing
// live on it) is not woken for the stick: the stick is brought up to date
// when the program next reads the port.
//
// A frame goes out when the program has settled: it waits for a key or a
// delay, or it has looked for input again and again with nothing arriving
// and nothing on the screen changing in between.  So a screen drawn in
// several steps (a menu's items, then its highlight) goes out in one burst.
// Frames follow one another at most 60 times a second while something keeps
// changing, and only when something shown has changed; a program that keeps
// drawing and never settles still gets a frame every 1/60 s.
#ifndef HOST_TERMINAL_FRONTEND_H
#define HOST_TERMINAL_FRONTEND_H

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/pc/machine.h"
#include "platform/host/terminal/presenter.h"
#include "platform/host/terminal/screen_handoff.h"
#include "platform/host/sticks/stick.h"
#include "platform/host/terminal/term_input.h"
#include "platform/host/terminal/terminal.h"

namespace host {

struct FrontendOptions {
    bool mouse = true;             // xterm's mouse reporting, and a mouse driver that answers
    bool keep_last_screen = true;  // the last screen stays on the terminal as text
    // Called once when the terminal goes away under the program (its other
    // end closed: end of file, an error, a hang-up or an error in poll),
    // whether or not a hang-up signal came.  Without one the front end only
    // stops watching it.
    void (*on_hangup)() = nullptr;
    // The program's name, in front of what the port follows in the
    // terminal's window title; "" for no title.
    std::string title;
};

class TerminalFrontend : public Frontend {
public:
    // Looks for input in a row with nothing arriving and nothing drawn
    // before the program counts as settled (its screen goes out, and the
    // front end starts waiting), and how long one wait lasts at most while
    // a stick needs polling.
    static constexpr int kIdlePolls = 8;
    static constexpr int kIdleWaitMs = 20;
    static constexpr uint64_t kFrameUs = 1000000 / 60;

    // `terminal` may be without a device: then nothing is shown and no input
    // comes, but time still passes.
    TerminalFrontend(Machine& machine, Terminal& terminal, const Display& display, std::unique_ptr<Stick> stick,
                     FrontendOptions options = FrontendOptions());

    // Takes the terminal; the screen is shown once the program first
    // settles (see above).  finish() gives the terminal back, with the last
    // screen as text on its ordinary screen when the options say so; with
    // the mouse on, it first turns mouse reporting off and reads what the
    // terminal reported before it took that in (the release of a quick
    // click, a move), so that no report reaches whatever reads it next.
    void start();
    void finish();

    // How long an answer of the terminal (to a cursor position request) is
    // waited for at most.
    static constexpr int kAnswerWaitMs = 150;

    // Once started, before the first screen: asks the terminal which kinds
    // of glyph it repeats (rep_probe.h), where the entry has a repeat, and
    // waits kAnswerWaitMs at most for the answers; keys and clicks that come
    // meanwhile are kept.  Runs are repeated for the kinds it answered
    // for, which it returns; none without an answer.
    unsigned probe_rep();
    // The same, known already (handed over by the program that started this one).
    void set_rep_kinds(unsigned kinds) { presenter_.set_rep_kinds(kinds); }

    void poll(Poll what) override;
    void wait_for_key() override;
    void delay(uint16_t ms) override;
    void on_stick_query() override;
    int16_t run(int16_t mode, const std::string& host_path, const std::vector<std::string>& args) override;
    // The stick is told, and the port set from it at once: the program's
    // next reading already shows what it asked for.
    void on_stick_ask(int16_t stick, int16_t move) override;
    void on_port_in(uint16_t port) override;

    // Bytes and frames written to the terminal so far.
    uint64_t bytes_written() const { return bytes_written_; }
    uint64_t frames_written() const { return frames_written_; }

private:
    class TtySource : public ByteSource {
    public:
        explicit TtySource(int fd) : fd_(fd) {}
        int get(int wait_ms) override;
        void unget(uint8_t byte) override { buf_.push_front(byte); }
        void unget_all(const std::string& bytes) { buf_.insert(buf_.begin(), bytes.begin(), bytes.end()); }
        std::string take_all() {
            std::string bytes(buf_.begin(), buf_.end());
            buf_.clear();
            return bytes;
        }
        // Reads what has arrived; false when the terminal has gone.
        bool fill(bool& got);
        void close() { fd_ = -1; }
        std::size_t buffered() const { return buf_.size(); }

    private:
        int fd_;
        std::deque<uint8_t> buf_;
    };

    static uint64_t now_us();
    // Waits up to `wait_ms` for input, then takes in whatever has come.
    // True when anything arrived.
    bool pump(int wait_ms);
    // Pumps until `count` answers to position requests have come, or for
    // `wait_ms` at most; true when they came.  Keys and mouse reports that
    // arrive meanwhile are kept as ever.
    bool await_positions(std::size_t count, int wait_ms);
    void quiet_mouse();
    void update_stick(uint64_t now_us);
    // Puts the program's name and what the port follows into the window
    // title when it has changed, where the terminal has a title; a
    // sequence that touches no cell.
    void show_title();
    void apply(bool mouse_poll);
    // Where the text cursor and the mouse pointer are, as cell indexes (the
    // pointer -1 while hidden), to tell whether they moved since a frame.
    int cursor_cell() const;
    int mouse_cell() const;
    bool dirty() const;
    // Presents when something changed and the frame rate allows it.
    void present();
    // Notes one look for input: whether anything came or is waiting, and
    // whether the screen changed since the last look.
    void note_look(bool activity);
    bool settled() const { return quiet_looks_ >= kIdlePolls; }
    // When the next frame may go out (a monotonic time in µs): paced after
    // the last one, and while the program has not settled, not before the
    // change has waited a frame's time.
    uint64_t frame_due_us() const;
    // `wait_ms` (-1 for no end), shortened to when the next frame is due.
    int frame_wait_ms(int wait_ms) const;
    // How long a wait for input may last: -1, no end, unless a stick needs
    // polling for a program that reads the port, or the terminal has gone.
    int idle_wait_ms() const;
    void compose(Screen& s) const;
    // The keys read from the terminal and not yet taken by the program (in
    // the BIOS buffer, parsed, or bytes not yet parsed), taken out; and
    // keys put back in front of what is waiting.
    HandedKeys take_unused();
    void put_back(const HandedKeys& keys);
    void give_back();
    // The terminal lent to a program started: screen modes off, no echo.
    void lend();
    // Takes the terminal again; the screen is drawn in full once the
    // program settles.
    void take_again();

    Machine& m_;
    Terminal& term_;
    Presenter presenter_;
    FrontendOptions options_;
    std::unique_ptr<Stick> stick_;
    TtySource source_;
    InputParser parser_;
    std::deque<uint16_t> keys_;          // typed, not yet in the BIOS buffer
    std::deque<InputEvent> mouse_;       // reported, not yet given to the driver
    std::deque<InputEvent> positions_;   // answers to position requests, while awaited
    bool awaiting_positions_ = false;    // else an answer that comes is dropped
    bool unseen_click_ = false;          // a button change no mouse read has seen
    bool tty_alive_ = false;
    bool started_ = false, finished_ = false;
    uint64_t last_frame_us_ = 0;
    uint64_t last_stick_us_ = 0;
    bool port_read_ = false;     // the game port read since the stick's last update
    uint64_t last_pump_us_ = 0;  // when the terminal and the stick were last looked at
    uint64_t bytes_written_ = 0;
    uint64_t frames_written_ = 0;
    // What the last frame showed, to tell whether another one is needed.
    bool need_frame_ = true;
    uint64_t shown_generation_ = 0;
    int shown_cursor_ = -1, shown_mouse_ = -2;
    // Looks for input in a row with nothing arriving and the screen as it
    // was at the look before; the screen at the last look; since when the
    // screen has differed from the last frame (0: it does not).
    int quiet_looks_ = 0;
    uint64_t looked_generation_ = 0;
    int looked_cursor_ = -1, looked_mouse_ = -2;
    uint64_t changed_since_us_ = 0;
    // The title sequence's start and end ("" where the terminal has no
    // title), the title last sent, and whether the terminal's own title
    // was saved (xterm's title stack) to be put back when it is given back.
    std::string title_start_, title_end_;
    std::string title_shown_;
    bool title_saved_ = false;
    bool given_back_ = false;  // the terminal is another program's, or the shell's
};

}  // namespace host

#endif
