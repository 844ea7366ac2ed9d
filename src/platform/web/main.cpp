// The page: the suite's programs compiled into it, and the shell started in
// the suite folder as from a DOS prompt.
#include <emscripten.h>

#include <string>

#include "joysetup/joysetup.h"
#include "joystat/joystat.h"
#include "joytest/joytest.h"
#include "mouse/mouse.h"
#include "platform/platform.h"
#include "platform/web/program_state.h"
#include "platform/web/programs.h"
#include "rf/rf.h"
#include "ui/window.h"

namespace web {

const Program kPrograms[] = {
    {"RF.EXE", shell_main},
    {"JOYTEST.EXE", joytest_main},
    {"JOYSETUP.EXE", setup_main},
    {"JOYSTAT.EXE", report_main},
};
const int kProgramCount = sizeof kPrograms / sizeof kPrograms[0];

namespace {

EM_ASYNC_JS(void, wait_for_start_again, (int status), {
    await new Promise(resolve => {
        Module.rfStartAgain = () => { Module.rfStartAgain = null; resolve(); };
        if (Module.rfEnded) Module.rfEnded(status);
    });
});

}  // namespace

}  // namespace web

int main() {
    // The link put the modules' variables between the markers (one
    // initialised, one zeroed): otherwise programs would share them.
    if (!web::program_state_covers(mouse_bounds, sizeof mouse_bounds) ||
        !web::program_state_covers(&mouse_present, sizeof mouse_present) ||
        !web::program_state_covers(&win_depth, sizeof win_depth) ||
        !web::program_state_covers(&test_win_colour, sizeof test_win_colour)) {
        EM_ASM(console.error("The modules' variables are not where the page keeps a copy of them for each program."));
    }
    // The shell, and once it has ended (and the page has said so, with its
    // status as DOS reports it: the low byte), the shell again when asked.
    for (;;) {
        std::string name = web::kPrograms[0].file;
        char* argv[] = {&name[0], nullptr};
        int status = pc_start(web::kPrograms[0].entry, 1, argv);
        web::wait_for_start_again(status & 0xFF);
    }
}
