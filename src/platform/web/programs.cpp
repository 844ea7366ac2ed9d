#include "platform/web/programs.h"

#include <setjmp.h>
#include <strings.h>

#include "platform/web/program_state.h"


namespace web {

const Program* program_at(const std::string& host_path) {
    std::size_t slash = host_path.rfind('/');
    std::string name = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
    for (int i = 0; i < kProgramCount; ++i)
        if (strcasecmp(kPrograms[i].file, name.c_str()) == 0) return &kPrograms[i];
    return nullptr;
}

namespace {

// One program run: where a replacement goes back to, and what comes next.
// A replacement leaves by longjmp, past the frames of the program it ends;
// those are plain C frames of the modules and of run_program.
struct Run {
    jmp_buf back;
    Entry next_entry = nullptr;
    std::vector<std::string> next_args;
    Run* outer = nullptr;
};

Run* g_current = nullptr;

}  // namespace

bool running() { return g_current != nullptr; }

int run_to_end(Entry entry, const std::vector<std::string>& args) {
    // The caller's variables wait aside while the program runs on its own.
    std::vector<unsigned char> callers;
    if (g_current) callers = program_state_save();
    Run run;
    run.outer = g_current;
    run.next_entry = entry;
    run.next_args = args;
    g_current = &run;
    int status = 0;
    std::vector<std::string> argv_strings;
    std::vector<char*> argv;
    for (;;) {
        // Taken out of the record before the program runs: a replacement
        // writes its own into it and jumps back here.
        argv_strings = std::move(run.next_args);
        run.next_args.clear();
        Entry current = run.next_entry;
        argv.clear();
        for (std::string& a : argv_strings) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        program_state_fresh();
        if (setjmp(run.back) == 0) {
            status = current(static_cast<int>(argv.size()) - 1, argv.data());
            break;
        }
    }
    g_current = run.outer;
    if (g_current) program_state_restore(callers);
    return status;
}

void replace_with(Entry entry, const std::vector<std::string>& args) {
    g_current->next_entry = entry;
    g_current->next_args = args;
    longjmp(g_current->back, 1);
}

}  // namespace web
