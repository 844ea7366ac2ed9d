/*
 * Runs another program by an exact path, either in place of this process or as a child that is
 * waited for. Both ways build the argument array first, so that nothing is allocated between fork
 * and exec. The waiting way learns from a pipe whether exec worked, then reaps the child and fills
 * in the report.
 */
#include "platform/host/terminal/launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace host {

namespace {

// The pointers borrow the strings of `path` and `args`, which must outlive the result. With no
// arguments, `path` serves as argv[0].
std::vector<char*> argv_of(const std::string& path, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    if (argv.empty()) argv.push_back(const_cast<char*>(path.c_str()));
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

int exec_program(const std::string& path, const std::vector<std::string>& args) {
    std::vector<char*> argv = argv_of(path, args);
    execv(path.c_str(), argv.data());
    return errno;
}

int run_and_wait(const std::string& path, const std::vector<std::string>& args, StartReport* report) {
    StartReport ignored;
    StartReport& how = report ? *report : ignored;
    how = StartReport();
    struct timespec started;
    clock_gettime(CLOCK_MONOTONIC, &started);
    std::vector<char*> argv = argv_of(path, args);
    // The child reports a failed exec through a pipe that a successful exec
    // closes.
    int exec_error[2];
    if (pipe2(exec_error, O_CLOEXEC) != 0) {
        how.error = errno;
        return -1;
    }
    pid_t pid = fork();
    if (pid < 0) {
        how.error = errno;
        close(exec_error[0]);
        close(exec_error[1]);
        return -1;
    }
    if (pid == 0) {
        close(exec_error[0]);
        // Ignored signals and the blocked mask survive exec, so both are reset.
        for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH}) signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execv(path.c_str(), argv.data());
        int e = errno;
        (void)!write(exec_error[1], &e, sizeof e);
        _exit(127);
    }
    // While the parent held this end open, the read below would never see end of file.
    close(exec_error[1]);
    int e = 0;
    ssize_t n;
    do n = read(exec_error[0], &e, sizeof e);
    while (n < 0 && errno == EINTR);
    close(exec_error[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    struct timespec ended;
    clock_gettime(CLOCK_MONOTONIC, &ended);
    // A negative nanosecond part evens out: 1.9 s to 3.1 s gives 2000 - 800 = 1200.
    how.ms = (ended.tv_sec - started.tv_sec) * 1000L + (ended.tv_nsec - started.tv_nsec) / 1000000L;
    if (n > 0) {
        how.error = e;
        return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) {
        how.signal = WTERMSIG(status);
        // SIGINT (2) gives 130.
        return 128 + how.signal;
    }
    return -1;
}

}  // namespace host
