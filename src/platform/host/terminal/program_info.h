// --help and --version on Linux, answered before the emulated PC or the
// terminal is touched: a program's usage or version on standard output.
#ifndef HOST_PROGRAM_INFO_H
#define HOST_PROGRAM_INFO_H

// What the programs' --help says of their options (the test, whose first
// argument is the launch token, takes no -h), and what the programs that
// follow a stick say of their environment: pieces of the help texts.
#define RF_HELP_OPTIONS                                   \
    "Options:\n"                                          \
    "  -h, --help     print this help and exit\n"         \
    "  --version      print the version and exit\n"
#define RF_HELP_LONG_OPTIONS                              \
    "Options:\n"                                          \
    "  --help     print this help and exit\n"             \
    "  --version  print the version and exit\n"
#define RF_HELP_STICK_ENVIRONMENT                                                         \
    "Environment:\n"                                                                      \
    "  RF_JOYSTICK           the stick: auto (the first joystick SDL2 finds, the\n"       \
    "                        default), none, demo, or the path of a joystick device\n"    \
    "                        or of a file or FIFO of js_event records\n"                  \
    "  RF_JOYSTICK_FALLBACK  demo: the demo stick while no joystick is plugged in\n"      \
    "  RF_COLORS             truecolor, 256, 16 or mono (default: the best the\n"         \
    "                        terminal has)\n"                                             \
    "  RF_TTY                the terminal device to draw on (default /dev/tty)\n"

namespace host {

// When the first argument is --help (or -h, with `short_help`) or
// --version: prints `help` or the version line for `name` and gives the
// exit status, 0, or 2 when standard output could not take it (said on
// standard error).  -1 for any other command line, which the program then
// runs as usual.
int answer_info_options(int argc, char** argv, const char* name, const char* help, bool short_help = true);

// Refuses an option that is not the program's: the first of argv[from] ..
// argv[to - 1] that begins with '-' is said to be unknown, with the usage
// (`help` up to its first blank line), on standard error; status 2.  -1
// when there is none.
int refuse_unknown_options(int from, int to, char** argv, const char* name, const char* help);

// "NAME VERSION" and the licence, as --version prints them.
void print_version(const char* name);

}  // namespace host

#endif
