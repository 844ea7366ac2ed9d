// The page: the suite's programs compiled into it, and the shell started in
// the suite folder as from a DOS prompt.
#include <emscripten.h>

#include <string>

#include "joysetup/joysetup.h"
#include "joytest/joytest.h"
#include "platform/platform.h"
#include "platform/web/programs.h"
#include "rf/rf.h"

namespace web {

const Program kPrograms[] = {
    {"RF.EXE", shell_main},
    {"JOYTEST.EXE", joytest_main},
    {"JOYSETUP.EXE", setup_main},
};
const int kProgramCount = sizeof kPrograms / sizeof kPrograms[0];

}  // namespace web

int main() {
    std::string name = web::kPrograms[0].file;
    char* argv[] = {&name[0], nullptr};
    int status = pc_start(web::kPrograms[0].entry, 1, argv);
    // As DOS reports it: the low byte.
    EM_ASM({ if (Module.rfEnded) Module.rfEnded($0); }, status & 0xFF);
    return status;
}
