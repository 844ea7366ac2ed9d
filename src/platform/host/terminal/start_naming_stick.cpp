// pc_start for the suite's shell, which reads no joystick but says which one
// the programs it starts will follow: the stick RF_JOYSTICK names, looked at
// only when the shell asks what it is (never polled, never waited on), so
// that waiting for a key costs no wake-ups; the terminal given back as it
// was found.
#include <cstdlib>

#include "platform/host/sticks/stick.h"
#include "platform/host/terminal/host_main.h"
#include "platform/platform.h"

namespace {

class AskedStick : public host::Stick {
public:
    explicit AskedStick(std::unique_ptr<host::Stick> stick) : stick_(std::move(stick)) {}
    bool needs_timed_updates() const override { return false; }
    void update(host::GamePort& port, uint64_t now_ms) override { stick_->update(port, now_ms); }
    std::string source() const override { return stick_->source(); }

private:
    std::unique_ptr<host::Stick> stick_;
};

std::unique_ptr<host::Stick> asked_stick(std::string& error) {
    return std::make_unique<AskedStick>(
        host::make_stick(std::getenv("RF_JOYSTICK"), std::getenv("RF_JOYSTICK_FALLBACK"), error));
}

}  // namespace

int pc_start(int (*entry)(int argc, char** argv), int argc, char** argv) {
    host::ProgramSetup setup;
    setup.make_stick = asked_stick;
    setup.keep_last_screen = false;
    return host::run_on_terminal(entry, argc, argv, setup);
}
