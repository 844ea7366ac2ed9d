// The joystick test utility's program entry.
#include "joytest/joytest.h"
#include "platform/platform.h"

int main(int argc, char** argv) { return pc_start(joytest_main, argc, argv); }
