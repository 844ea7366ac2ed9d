// Programs in one page keep apart as on DOS: each starts on the modules'
// variables as the page was loaded, and a program that waited for another
// has its own back.  Three small programs print what they see to the
// console; the page test reads it.
#include <stdio.h>

#include "mouse/mouse.h"
#include "platform/platform.h"
#include "platform/web/programs.h"
#include "ui/window.h"

namespace {

void show(const char* who) { printf("%s win_depth=%d mouse_bounds[2]=%d\n", who, win_depth, mouse_bounds[2]); }

int child(int, char**) {
    show("child");
    win_depth = 9;
    mouse_bounds[2] = 9;
    return 3;
}

int next(int, char**) {
    show("next");
    printf("programs: done\n");
    return 0;
}

int parent(int, char**) {
    show("parent");
    win_depth = 5;
    mouse_bounds[2] = 77;
    int16_t status = run_program(RUN_WAIT, "CHILD.EXE", "CHILD.EXE", static_cast<const char*>(0));
    printf("parent child status=%d\n", status);
    show("parent after");
    win_depth = 4;
    run_program(RUN_REPLACE, "NEXT.EXE", "NEXT.EXE", static_cast<const char*>(0));
    printf("programs: replace failed\n");
    return 1;
}

}  // namespace

namespace web {

const Program kPrograms[] = {{"PARENT.EXE", parent}, {"CHILD.EXE", child}, {"NEXT.EXE", next}};
const int kProgramCount = 3;

}  // namespace web

int main() {
    char name[] = "PARENT.EXE";
    char* argv[] = {name, nullptr};
    return pc_start(parent, 1, argv);
}
