// Program entry on the page's PC: the emulated PC on the canvas, its C:\ the
// suite folder, and a program run there to its end.
#include <sys/stat.h>

#include "platform/host/pc/machine.h"
#include "platform/platform.h"
#include "platform/web/files.h"
#include "platform/web/frontend.h"
#include "platform/web/program_state.h"
#include "platform/web/programs.h"

namespace {

web::BrowserFrontend* g_frontend = nullptr;

// Readies the machine once: the first frame, then the stored files.
void start_machine() {
    if (g_frontend) return;
    web::program_state_start();  // before any program has changed a variable
    // emscripten's C library starts with the umask 0777, which would give
    // files made through the file services no permissions at all (and, once
    // stored and loaded again, none that lets them be read): 022, as a login
    // shell has it.
    umask(022);
    host::Machine& m = host::machine();
    m.files.root = web::kSuiteFolder;
    m.files.cwd = web::kSuiteFolder;
    m.mouse.installed = true;
    // The browser shows a pad only once a program uses the port: until then
    // what the port follows is not known (the shell asks for no pads).
    m.port.set_source(web::kPadNotSeenText);
    static web::BrowserFrontend frontend(m);
    g_frontend = &frontend;
    frontend.start();
    web::files_start();
}

}  // namespace

int16_t pc_can_ask(void) { return 1; }

int pc_start(int (*entry)(int argc, char** argv), int argc, char** argv) {
    start_machine();
    std::vector<std::string> args(argv, argv + argc);
    g_frontend->program_running(true);
    int status = web::run_to_end(entry, args);
    g_frontend->present_now();
    g_frontend->program_running(false);
    return status;
}
