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

// How the port's sticks and buttons are taken from a pad, for the help of
// the programs that follow one (and the shell that names it).
#define RF_HELP_PAD                                                                       \
    "A pad on the game port:\n"                                                          \
    "  stick A   the left stick, with buttons 1 and 2 the bottom and right face\n"     \
    "            buttons (south, east)\n"                                               \
    "  stick B   the right stick, with buttons 3 and 4 the left and top face\n"        \
    "            buttons (west, north); a second pad's left stick only when the\n"     \
    "            first pad has no right stick\n"                                        \
    "  Triggers, the d-pad and the other buttons feed nothing.  A joystick SDL2\n"      \
    "  has no mapping for (a wheel, a flight stick, an old stick on an adapter)\n"      \
    "  gives its axes 0 and 1 with buttons 0 and 1 as stick A, its axes 2 and 3\n"     \
    "  with buttons 2 and 3 as stick B; SDL_GAMECONTROLLERCONFIG (a mapping) or\n"     \
    "  SDL_GAMECONTROLLERCONFIG_FILE (a file of them) give it one.  A joystick\n"      \
    "  device is taken by what its axes and buttons are (its axis and button\n"        \
    "  maps); a file or FIFO of js_event records by number: axes 0 to 3,\n"           \
    "  buttons 0 to 3.  The terminal's window title names the pad followed.\n"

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
