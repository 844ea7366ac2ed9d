// Starting another program on the host: no search path and no shell, the
// host file that the DOS name resolved to, the argument strings as given.
#ifndef HOST_LAUNCHER_H
#define HOST_LAUNCHER_H

#include <string>
#include <vector>

namespace host {

// Replaces this process with the program; returns only when that failed.
void exec_program(const std::string& path, const std::vector<std::string>& args);
// Starts the program and waits for it: its exit status (128 + the signal
// when a signal ended it), or -1 when it could not be started.
int run_and_wait(const std::string& path, const std::vector<std::string>& args);

}  // namespace host

#endif
