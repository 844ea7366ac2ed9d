// The unit tests' main: GoogleTest's, with every test started on a freshly
// started program (fresh_start.h), so that no test depends on which tests ran
// before it in the same process.
#include <gtest/gtest.h>

#include "support/fresh_start.h"

namespace {

class FreshStart : public ::testing::EmptyTestEventListener {
    // Called before the test's fixture is made, so a fixture's constructor
    // already sees the fresh machine.
    void OnTestStart(const ::testing::TestInfo&) override { fresh_start(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStart);
    return RUN_ALL_TESTS();
}
