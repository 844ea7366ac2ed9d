// The joystick report's program entry.
#include "joystat/joystat.h"
#include "platform/platform.h"

int main(int argc, char** argv) { return pc_start(report_main, argc, argv); }
