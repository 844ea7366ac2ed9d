// Starting another program on the host: no search path and no shell, the
// host file that the DOS name resolved to, the argument strings as given.
#ifndef HOST_LAUNCHER_H
#define HOST_LAUNCHER_H

#include <string>
#include <vector>

namespace host {

// Replaces this process with the program; returns only when that failed,
// with the system's error number.
int exec_program(const std::string& path, const std::vector<std::string>& args);

// How a start went, beside run_and_wait's result.
struct StartReport {
    int error = 0;   // the system's error number of a start that failed
    int signal = 0;  // the signal that ended the program, 0 for none
    long ms = 0;     // how long it ran
};
// Starts the program and waits for it: its exit status (128 + the signal
// when a signal ended it), or -1 when it could not be started.
int run_and_wait(const std::string& path, const std::vector<std::string>& args, StartReport* report = nullptr);

}  // namespace host

#endif
