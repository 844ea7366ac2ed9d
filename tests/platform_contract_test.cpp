// The platform contract (support/platform_contract.h) on the emulated PC:
// each case on a freshly switched-on machine prepared as the contract asks.
// The DOS self-test runs the same cases on DOS.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "platform/codes.h"
#include "support/platform_contract.h"
#include "support/scripted_machine.h"

namespace {

void cursor_now(int16_t* column, int16_t* row) {
    *column = host::machine().cursor_column;
    *row = host::machine().cursor_row;
}

class PlatformContract : public ::testing::TestWithParam<int> {};

// "rename onto itself keeps the file" -> RenameOntoItselfKeepsTheFile
std::string case_name(const ::testing::TestParamInfo<int>& info) {
    std::string out;
    bool start = true;
    for (const char* c = contract_cases[info.param].name; *c; ++c) {
        unsigned char u = static_cast<unsigned char>(*c);
        if (!std::isalnum(u)) {
            start = true;
            continue;
        }
        out += start ? static_cast<char>(std::toupper(u)) : static_cast<char>(u);
        start = false;
    }
    return out;
}

}  // namespace

TEST_P(PlatformContract, HoldsOnTheEmulatedPc) {
    const ContractCase& c = contract_cases[GetParam()];
    host::ScriptedMachine sm;
    std::filesystem::create_directories(sm.host_path("CT/SUB"));
    for (uint16_t key : {uint16_t{0}, uint16_t{KEY_ESC}, uint16_t{0}, uint16_t{KEY_UP}}) sm.now(host::act::key(key));
    sm.program("RF.EXE", [](const std::vector<std::string>&) { return 7; });
    const ContractPlace place = {"CT\\", cursor_now};
    char why[200] = "";
    EXPECT_TRUE(c.run(&place, why, sizeof why)) << c.name << ": " << why;
    EXPECT_TRUE(contract_left_clean(&place, why, sizeof why)) << c.name << ": " << why;
}

INSTANTIATE_TEST_SUITE_P(EveryCase, PlatformContract, ::testing::Range(0, contract_case_count), case_name);
