// The suite's programs compiled into the page, started by run_program as on
// DOS: by file name from the current directory (each has a small file of
// its own in the suite folder, so that DOS lookups and listings find it),
// waited for, or replacing the program that started it.
#ifndef WEB_PROGRAMS_H
#define WEB_PROGRAMS_H

#include <stdint.h>

#include <string>
#include <vector>

namespace web {

using Entry = int (*)(int argc, char** argv);

struct Program {
    const char* file;  // its DOS name, upper case
    Entry entry;
};

// The programs in the page, defined by the page's main (main.cpp).
extern const Program kPrograms[];
extern const int kProgramCount;

// The program whose file is `host_path` (matched by its last component,
// without regard to case), or null.
const Program* program_at(const std::string& host_path);

// Runs a program to its end, following the programs that replace it, and
// returns the exit status of the last.  Each starts on the modules'
// variables as the page was loaded; a caller's are put back afterwards
// (program_state.h).
int run_to_end(Entry entry, const std::vector<std::string>& args);
// Ends the running program (the innermost run_to_end) and starts `entry` in
// its place; does not return.
[[noreturn]] void replace_with(Entry entry, const std::vector<std::string>& args);
// Whether a program is running, so that replace_with has one to replace.
bool running();

}  // namespace web

#endif
