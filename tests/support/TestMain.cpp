// The main of every test executable: each process runs with a home of its
// own, and in CI a skip it gives no accepted reason for is a failure
// (tests/support/TestHome.h).
#include <gtest/gtest.h>

#include <iostream>

#include "Scratch.h"
#include "TestHome.h"

namespace {

// In CI: a skipped test whose reason CI does not accept fails. Appended after
// the printer: the end of a test reaches the listeners in reverse order, so
// the failure is added before the printer reports the test as failed (never
// "[  SKIPPED ]", which ctest would take for a skip).
class SkipsFailInCi : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& info) override {
        const testing::TestResult& result = *info.result();
        if (!result.Skipped()) return;
        std::string reason;
        for (int i = 0; i < result.total_part_count(); ++i)
            if (result.GetTestPartResult(i).skipped()) reason = result.GetTestPartResult(i).message();
        if (testsupport::ciAcceptsSkip(reason)) {
            // The line the last check of a CI run looks for (tests/support/check_ci_skips.sh).
            std::cout << "SKIPPED: " << reason.substr(0, reason.find('\n')) << std::endl;
            return;
        }
        ADD_FAILURE() << "skipped in CI (CI=true), which accepts no skip for this reason: \"" << reason
                      << "\" (accepted reasons: tests/support/ci-accepted-skips)";
    }
};

}  // namespace

int main(int argc, char** argv) {
    testsupport::useScratchHome(testsupport::testTempRoot() / "scratch-home");
    testing::InitGoogleTest(&argc, argv);
    if (testsupport::runningInCi()) {
        testing::UnitTest::GetInstance()->listeners().Append(new SkipsFailInCi);
    }
    return RUN_ALL_TESTS();
}
