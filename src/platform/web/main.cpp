// Program entry in the page: the emulated PC on the canvas, its C:\ the
// suite folder, and the shell started there.
#include <emscripten.h>
#include <sys/stat.h>

#include "platform/host/pc/machine.h"
#include "platform/platform.h"
#include "platform/web/files.h"
#include "platform/web/frontend.h"
#include "platform/web/programs.h"

namespace {

web::BrowserFrontend* g_frontend = nullptr;

// Readies the machine once: the first frame, then the stored files.
void start_machine() {
    if (g_frontend) return;
    // emscripten's C library starts with the umask 0777, which would give
    // files made through the file services no permissions at all (and, once
    // stored and loaded again, none that lets them be read): 022, as a login
    // shell has it.
    umask(022);
    host::Machine& m = host::machine();
    m.files.root = web::kSuiteFolder;
    m.files.cwd = web::kSuiteFolder;
    m.mouse.installed = true;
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
    int status = web::run_to_end(entry, args);
    g_frontend->present_now();
    return status;
}

int main() {
    // The shell, started as from a DOS prompt.
    const web::Program& first = web::kPrograms[0];
    std::string name = first.file;
    char* argv[] = {&name[0], nullptr};
    int status = pc_start(first.entry, 1, argv);
    // As DOS reports it: the low byte.
    EM_ASM({ if (Module.rfEnded) Module.rfEnded($0); }, status & 0xFF);
    return status;
}
