// The joystick setup utility's program entry on DOS (linux_main.cpp on Linux).
#include "joysetup/joysetup.h"
#include "platform/platform.h"

int main(int argc, char** argv) { return pc_start(setup_main, argc, argv); }
