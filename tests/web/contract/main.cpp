// The platform contract (support/platform_contract.h) in the browser: a page
// of its own on the same web side as the suite's page, whose C:\ is the
// stored folder.  Each case runs on the machine prepared as the contract
// asks; the results go to the console, one line a case, then a summary line
// that the page test waits for.
#include <stdio.h>
#include <sys/stat.h>

#include <string>

#include "platform/codes.h"
#include "platform/host/pc/machine.h"
#include "platform/platform.h"
#include "platform/web/files.h"
#include "platform/web/programs.h"
#include "support/platform_contract.h"

namespace {

int ends_with_seven(int, char**) { return 7; }

void cursor_now(int16_t* column, int16_t* row) {
    *column = host::machine().cursor_column;
    *row = host::machine().cursor_row;
}

int run_contract(int, char**) {
    std::string sub = std::string(web::kSuiteFolder) + "/CT/SUB";
    mkdir((std::string(web::kSuiteFolder) + "/CT").c_str(), 0755);
    mkdir(sub.c_str(), 0755);
    const ContractPlace place = {"CT\\", cursor_now};
    int failed = 0;
    for (int i = 0; i < contract_case_count; ++i) {
        host::Machine& m = host::machine();
        m.keyboard.clear();
        for (uint16_t key : {uint16_t{0}, uint16_t{KEY_ESC}, uint16_t{0}, uint16_t{KEY_UP}}) m.keyboard.push(key);
        m.mouse = host::MouseDriver();
        char why[200] = "";
        bool ok = contract_cases[i].run(&place, why, sizeof why) == 1;
        if (ok && contract_left_clean(&place, why, sizeof why) != 1) ok = false;
        if (!ok) ++failed;
        printf("%s %s%s%s\n", ok ? "ok" : "FAILED", contract_cases[i].name, ok ? "" : ": ", ok ? "" : why);
    }
    printf("contract: %d cases, %d failed\n", contract_case_count, failed);
    return failed == 0 ? 0 : 1;
}

}  // namespace

namespace web {

const Program kPrograms[] = {{"RF.EXE", ends_with_seven}};
const int kProgramCount = 1;

}  // namespace web

int main() {
    char name[] = "CONTRACT.EXE";
    char* argv[] = {name, nullptr};
    return pc_start(run_contract, 1, argv);
}
