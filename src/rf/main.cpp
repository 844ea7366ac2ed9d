// The shell's program entry on DOS (linux_main.cpp on Linux).
#include "platform/platform.h"
#include "rf/rf.h"

int main(int argc, char** argv) { return pc_start(shell_main, argc, argv); }
