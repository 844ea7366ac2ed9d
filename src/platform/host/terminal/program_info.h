// --help and --version on Linux, answered before the emulated PC or the
// terminal is touched: a program's usage or version on standard output.
#ifndef HOST_PROGRAM_INFO_H
#define HOST_PROGRAM_INFO_H

namespace host {

// When the first argument is --help or --version: prints `help` or the
// version line for `name` and gives the exit status, 0, or 2 when standard
// output could not take it (said on standard error).  -1 for any other
// command line, which the program then runs as usual.
int answer_info_options(int argc, char** argv, const char* name, const char* help);

// "NAME VERSION" and the licence, as --version prints them.
void print_version(const char* name);

}  // namespace host

#endif
