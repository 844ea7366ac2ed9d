/*
 * Answers the command-line questions a program can settle before its real work, and refuses
 * options it does not know. Both checks give an exit status, or -1 to let the program go on.
 */
#include "platform/host/terminal/program_info.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {

namespace {

const char kVersionText[] =
    " " RF_VERSION "\n"
    "Copyright (c) " RF_COPYRIGHT_YEAR " the Rune-Forge joystick suite's authors.\n"
    "MIT licence: this is free software, with no warranty.\n";

}  // namespace

void print_version(const char* name) {
    std::fputs(name, stdout);
    std::fputs(kVersionText, stdout);
}

int answer_info_options(int argc, char** argv, const char* name, const char* help, bool short_help) {
    if (argc < 2 || argv[1] == nullptr) return -1;
    bool want_help = std::strcmp(argv[1], "--help") == 0 || (short_help && std::strcmp(argv[1], "-h") == 0);
    if (!want_help && std::strcmp(argv[1], "--version") != 0) return -1;
    // Cleared so that the message below reports a failure of this output, not a leftover from
    // earlier calls.
    errno = 0;
    if (want_help)
        std::fputs(help, stdout);
    else
        print_version(name);
    // The text may still sit in stdio's buffer, so a full disk may show only at the flush.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        int e = errno;
        std::fprintf(stderr, "%s: cannot write the %s: %s\n", name, want_help ? "help" : "version",
                     e ? std::strerror(e) : "write error");
        return 2;
    }
    return 0;
}

int refuse_unknown_options(int from, int to, char** argv, const char* name, const char* help) {
    for (int i = from; i < to; ++i) {
        if (argv[i] == nullptr || argv[i][0] != '-') continue;
        const char* end = std::strstr(help, "\n\n");
        // The + 1 keeps the first newline, so that "Try" starts a line of its own: for "Usage: x"
        // and a blank line, 8 + 1 = 9.
        int usage = end ? static_cast<int>(end - help) + 1 : static_cast<int>(std::strlen(help));
        std::fprintf(stderr, "%s: unknown option %s\n%.*sTry '%s --help' for more.\n", name, argv[i], usage, help, name);
        return 2;
    }
    return -1;
}

}  // namespace host
