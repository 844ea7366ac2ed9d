// Starting host programs: exit statuses, and starts that fail.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/host/terminal/launcher.h"

namespace {

std::string script(const std::string& name, const std::string& body, bool executable = true) {
    std::string path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), executable ? 0755 : 0644);
    return path;
}

}  // namespace

TEST(Launcher, WaitGivesTheExitStatusOrMinusOneWhenNothingStarted) {
    std::string out = std::filesystem::temp_directory_path() / "rf_launcher_args";
    std::string seven = script("rf_launcher_seven", "echo \"$0 $1 $2\" > " + out + "; exit 7");
    EXPECT_EQ(host::run_and_wait(seven, {"SETUP.EXE", "a b", "c"}), 7);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.substr(line.size() - 6), " a b c") << "arguments passed as given, no shell splitting";

    EXPECT_EQ(host::run_and_wait(script("rf_launcher_zero", "exit 0"), {"x"}), 0);
    EXPECT_EQ(host::run_and_wait(script("rf_launcher_255", "exit 255"), {"x"}), 255)
        << "a program that exits 255 is told apart from one that did not start";
    EXPECT_EQ(host::run_and_wait("/nonexistent/prog", {"prog"}), -1);
    EXPECT_EQ(host::run_and_wait(script("rf_launcher_noexec", "exit 0", false), {"x"}), -1);
    EXPECT_EQ(host::run_and_wait(script("rf_launcher_kill", "kill -TERM $$"), {"x"}), 128 + 15);
    std::remove(out.c_str());
}
