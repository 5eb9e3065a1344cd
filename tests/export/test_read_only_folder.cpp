// F6 in a folder the user may not write into, through the real program. When
// the tests run as root (who may write anywhere), the program runs as the
// unprivileged user "nobody" (setpriv), so the case is run on every machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "../support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

TEST(ReadOnlyFolder, F6SaysPermissionDeniedAndWritesNothing) {
    ASSERT_TRUE(testsupport::bundledDataPresent());
    const fs::path root = testsupport::makeTempDir("read-only");
    const fs::path run = root / "run";
    const fs::path out = root / "out";
    fs::create_directories(run);
    fs::create_directories(out);
    for (const char* file : {"map.esp", "magdipv2.dat"}) fs::copy_file(testsupport::sourceDataDir() / file, run / file);
    std::ofstream(out / "s.qvs") << "key F6\n";
    fs::permissions(run, fs::perms(0555));
    fs::permissions(out, fs::perms(0777));

    testsupport::ProgramRun program;
    program.dir = run;
    program.arguments = "--script " + testsupport::shellQuoted((out / "s.qvs").string()) + " --exit-text " +
                        testsupport::shellQuoted((out / "last.txt").string());
    if (::geteuid() == 0) {
        // nobody may read the files (mode 644) and pass through the folders (755) made by root.
        program.runAs = "setpriv --reuid=65534 --regid=65534 --clear-groups";
        // A copy of the program where nobody may run it (the build tree may lie
        // in /root): the command and, beside it, the whole program it starts.
        fs::create_directories(root / "bin");
        fs::copy_file(QUORVANE_BINARY, root / "bin" / "quorvane");
        fs::copy_file(fs::path(QUORVANE_BINARY).parent_path() / "quorvane-full", root / "bin" / "quorvane-full");
        program.binary = (root / "bin" / "quorvane").string();
        program.environment = "HOME=/nonexistent";
    }
    const auto outcome = testsupport::runProgram(program);
    // The picture asked for was not saved: the run ends with status 3.
    EXPECT_EQ(outcome.status, 3) << outcome.output;
    const std::string text = testsupport::readText(out / "last.txt");
    EXPECT_NE(text.find("Creating PCX file: F-A.PCX"), std::string::npos) << text;
    EXPECT_NE(text.find("Permission Denied (Disk write-protected)"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(run / "F-A.PCX"));
    EXPECT_FALSE(fs::exists(run / "F-A.PCX.part"));
}

}  // namespace
