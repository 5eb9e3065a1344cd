// fieldcheck: the default F2 marks of a pair rated under the exact field.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string run(const std::string& arguments, int& status) {
    const std::string command =
        std::string(FIELDCHECK_BINARY) + " --data " QUORVANE_SOURCE_DIR "/data " + arguments + " 2>&1";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    status = pclose(pipe);
    return out;
}

TEST(Fieldcheck, RatesTheTableMarksOfAPair) {
    int status = -1;
    const std::string out = run("FN31PR EM79UT", status);
    EXPECT_EQ(status, 0);
    // The default search marks 190 points for this pair (as the F2 golden
    // picture shows them); under WMM2025 fewer than all are truly within 0.75.
    EXPECT_NE(out.find("FN31PR-EM79UT: 190 table marks; with WMM2025 at 2026.0 and 110 km "), std::string::npos) << out;
    EXPECT_EQ(out.find("190 within"), std::string::npos) << out;
}

TEST(Fieldcheck, RefusesBadArguments) {
    for (const char* arguments : {"FN31PR", "--epoch 2040 FN31PR EM79UT", "--bogus FN31PR EM79UT"}) {
        SCOPED_TRACE(arguments);
        int status = 0;
        const std::string out = run(arguments, status);
        EXPECT_NE(status, 0);
        EXPECT_EQ(out.rfind("fieldcheck: ", 0), 0u) << out;
    }
}

}  // namespace
