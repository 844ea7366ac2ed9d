// The joystick test utility's program entry on DOS (linux_main.cpp on Linux).
#include "joytest/joytest.h"
#include "platform/platform.h"

int main(int argc, char** argv) { return pc_start(joytest_main, argc, argv); }
