// Where the program's outputs can end up besides a plain file, through the
// real program: its own standard output (a pipe, a file opened for
// appending), a FIFO whose reader leaves or never reads, a read-only folder
// under a file-size limit, a link planted in a shared sticky folder, names
// near the longest a folder entry can have, and a signal in the middle of a
// write.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/Files.h"
#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using testsupport::shellQuoted;

fs::path freshFolder(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("quorvane-targets-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

bool haveBundledData() { return fs::exists(fs::path(QUORVANE_DATA_DIR) / "map.esp"); }

void linkData(const fs::path& dir) {
    for (const char* file : {"map.esp", "magdipv2.dat"}) fs::create_symlink(fs::path(QUORVANE_DATA_DIR) / file, dir / file);
}

std::set<std::string> listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// The program in `dir` under sh, with `tail` after it (redirections, more commands).
std::string programCommand(const fs::path& dir, const std::string& arguments, const std::string& tail = "") {
    return "cd " + shellQuoted(dir.string()) + " && timeout -s KILL 60 " + shellQuoted(QUORVANE_BINARY) + " " +
           arguments + " " + tail;
}

// `command` run by sh as the user nobody when the tests run as root (so that
// folder permissions hold), else as the user running the tests.
std::string unprivileged(const std::string& command) {
    if (::geteuid() != 0) return "sh -c " + shellQuoted(command);
    return "setpriv --reuid=nobody --regid=nogroup --clear-groups -- sh -c " + shellQuoted(command);
}

uid_t nobodyUid() { return ::geteuid() == 0 ? 65534 : ::geteuid(); }

// Row 1 of the screen text after F8 (the height raised to 120 km).
const std::string firstRow = std::string(54, ' ') + "Scattering height: 120 km ";

// --- The program's own output -------------------------------------------------

TEST(OutputTargets, StandardOutputIsWrittenInPlaceAndAppendedTo) {
    if (!haveBundledData()) GTEST_SKIP() << "no bundled map";
    const fs::path dir = freshFolder("stdout");
    linkData(dir);
    std::ofstream(dir / "s.qvs") << "key F8\n";

    // A pipe: /dev/stdout opens to it, and it is written, not looked up as a file.
    auto outcome = testsupport::runProgramIn(dir, "--script s.qvs --exit-text /dev/stdout", 60);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(outcome.output.rfind(firstRow, 0), 0u) << outcome.output;

    // Files opened for appending by the shell, by /dev/stdout and by /dev/fd/3:
    // what was there stays, the screen text follows it.
    struct Case {
        const char* what;
        std::string arguments;
        std::string redirection;
        const char* log;
    };
    const Case cases[] = {
        {"/dev/stdout >>", "--exit-text /dev/stdout", ">> log.txt", "log.txt"},
        {"/dev/fd/3 3>>", "--exit-text /dev/fd/3", "3>> log3.txt", "log3.txt"},
        {"/proc/self/fd/1 >>", "--exit-text /proc/self/fd/1", ">> log.txt", "log.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir / c.log) << "earlier line\n";
        outcome = testsupport::runShellCommand(programCommand(dir, "--script s.qvs " + c.arguments, c.redirection) +
                                               "; echo status $?");
        EXPECT_EQ(outcome.output, "status 0\n");
        const std::string log = testsupport::readText(dir / c.log);
        EXPECT_EQ(log.rfind("earlier line\n" + firstRow + "\n", 0), 0u) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 26) << log;
        fs::remove(dir / c.log);
    }
    EXPECT_EQ(listing(dir), (std::set<std::string>{"map.esp", "magdipv2.dat", "s.qvs"}));
    fs::remove_all(dir);
}

TEST(OutputTargets, AReaderThatLeavesEarlyIsAFailedOutputAndTheRunGoesOn) {
    if (!haveBundledData()) GTEST_SKIP() << "no bundled map";
    const fs::path dir = freshFolder("sigpipe");
    linkData(dir);
    const fs::path fifo = dir / "fifo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // This test is the reader. The FIFO's buffer is filled first, so that the
    // program's picture waits for room; then the reader leaves.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int filler = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(filler, 0);
    const std::string block(4096, 'x');
    while (::write(filler, block.data(), block.size()) > 0) {
    }
    ::close(filler);
    std::ofstream(dir / "s.qvs") << "key F8\nscreenshot fifo.png\ntext after.txt\n";
    testsupport::ProcessOutcome outcome;
    std::thread run([&] { outcome = testsupport::runProgramIn(dir, "--script s.qvs --exit-text last.txt", 60); });
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the program waits for room (up to 5 s)
    ::close(reader);
    run.join();
    EXPECT_EQ(outcome.status, 3) << "not ended by SIGPIPE: " << outcome.output;
    EXPECT_EQ(outcome.output, "quorvane: fifo.png: Broken pipe\n");
    EXPECT_EQ(testsupport::readText(dir / "after.txt").rfind(firstRow, 0), 0u) << "the later output is written";
    EXPECT_EQ(testsupport::readText(dir / "last.txt").rfind(firstRow, 0), 0u) << "and so is --exit-text";
    fs::remove_all(dir);
}

TEST(OutputTargets, AFifoReaderThatNeverReadsFailsTheWriteInsteadOfHanging) {
    if (!haveBundledData()) GTEST_SKIP() << "no bundled map";
    const fs::path dir = freshFolder("stall");
    linkData(dir);
    const fs::path fifo = dir / "fifo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // This test is the reader: it holds the FIFO open and never reads. A
    // one-page buffer makes the first picture stall.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ::fcntl(reader, F_SETPIPE_SZ, 4096);
    std::ofstream(dir / "s.qvs") << "key F8\nscreenshot fifo.png\nscreenshot fifo.png\ntext after.txt\n";
    const auto outcome = testsupport::runProgramIn(dir, "--script s.qvs --exit-text last.txt", 60);
    ::close(reader);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.status, 3) << outcome.output;
    EXPECT_EQ(outcome.output, "quorvane: fifo.png: nothing taken for 5 seconds\n"
                              "quorvane: fifo.png: nothing taken for 5 seconds\n");
    EXPECT_TRUE(fs::exists(dir / "after.txt"));
    EXPECT_TRUE(fs::exists(dir / "last.txt"));
    fs::remove_all(dir);
}

// --- Files that cannot be replaced -------------------------------------------

TEST(OutputTargets, AFailedWriteInAReadOnlyFolderKeepsTheOldFile) {
    if (!haveBundledData()) GTEST_SKIP() << "no bundled map";
    const fs::path dir = freshFolder("readonly");
    linkData(dir);
    std::ofstream(dir / "s.qvs") << "key F8\n";
    std::ofstream(dir / "s2.qvs") << "key F8\nkey F8\n";
    // An existing picture the user may write, in a folder the user may not.
    const std::string old(24000, 'o');
    std::ofstream(dir / "shot.png") << old;
    ASSERT_EQ(::chown((dir / "shot.png").c_str(), nobodyUid(), static_cast<gid_t>(-1)), 0);
    ::chmod((dir / "shot.png").c_str(), 0644);
    ::chmod(dir.c_str(), 0555);

    // Under a file-size limit the new picture cannot be complete: the old one stays whole.
    auto outcome = testsupport::runShellCommand(
        unprivileged("ulimit -f 4; " + programCommand(dir, "--script s.qvs --exit-screenshot shot.png 2>&1") +
                     "; echo status $?"));
    EXPECT_NE(outcome.output.find("shot.png: File too large"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("status 3"), std::string::npos) << outcome.output;
    EXPECT_EQ(testsupport::readText(dir / "shot.png"), old);

    // Without the limit it is overwritten in place, the new picture whole.
    outcome = testsupport::runShellCommand(
        unprivileged(programCommand(dir, "--script s2.qvs --exit-screenshot shot.png 2>&1") + "; echo status $?"));
    EXPECT_EQ(outcome.output, "status 0\n");
    const std::string now = testsupport::readText(dir / "shot.png");
    EXPECT_EQ(now.substr(1, 3), "PNG");
    EXPECT_LT(now.size(), old.size()) << "the old file's tail was cut off";
    EXPECT_EQ(now.substr(now.size() - 8, 4), "IEND");
    ::chmod(dir.c_str(), 0755);
    fs::remove_all(dir);
}

TEST(OutputTargets, ALinkPlantedInAStickyFolderIsRefused) {
    if (!haveBundledData()) GTEST_SKIP() << "no bundled map";
    if (::geteuid() != 0) GTEST_SKIP() << "planting a link as another user needs root";
    const fs::path dir = freshFolder("sticky");
    const fs::path shared = dir / "shared";
    const fs::path own = dir / "own";
    fs::create_directories(shared);
    fs::create_directories(own);
    ::chmod(dir.c_str(), 0755);
    ::chmod(shared.c_str(), 01777);  // like /tmp, owned by root
    ASSERT_EQ(::chown(own.c_str(), nobodyUid(), static_cast<gid_t>(-1)), 0);
    linkData(own);
    std::ofstream(own / "s.qvs") << "key F8\n";
    // The victim: a file of the user running the program.
    std::ofstream(own / "profile") << "precious";
    ASSERT_EQ(::chown((own / "profile").c_str(), nobodyUid(), static_cast<gid_t>(-1)), 0);

    struct Case {
        const char* what;
        uid_t linkOwner;
        bool refused;
    };
    const Case cases[] = {
        {"planted by another user", 4242, true},
        {"the user's own link", nobodyUid(), false},
        {"the folder owner's link", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(own / "profile") << "precious";
        const fs::path link = shared / "shot.png";
        fs::remove(link);
        fs::create_symlink(own / "profile", link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, static_cast<gid_t>(-1)), 0);
        const auto outcome = testsupport::runShellCommand(unprivileged(
            programCommand(own, "--script s.qvs --exit-screenshot " + shellQuoted(link.string()) + " 2>&1") +
            "; echo status $?"));
        if (c.refused) {
            EXPECT_EQ(outcome.output, "quorvane: " + link.string() + ": Permission denied\nstatus 3\n");
            EXPECT_EQ(testsupport::readText(own / "profile"), "precious");
        } else {
            EXPECT_EQ(outcome.output, "status 0\n");
            EXPECT_EQ(testsupport::readText(own / "profile").substr(1, 3), "PNG");
        }
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(listing(shared), std::set<std::string>{"shot.png"});
    }
    fs::remove_all(dir);
}

// --- Names and signals ----------------------------------------------------------

TEST(OutputTargets, NamesUpToTheLongestEntryAreWritten) {
    if (!haveBundledData()) GTEST_SKIP() << "no bundled map";
    const fs::path dir = freshFolder("longnames");
    linkData(dir);
    std::ofstream(dir / "s.qvs") << "key F8\n";
    for (const std::size_t length : {240u, 244u, 250u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'n') + ".txt";
        std::ofstream(dir / name) << "old";  // replaced, as any regular file
        const auto outcome = testsupport::runProgramIn(dir, "--script s.qvs --exit-text " + name, 60);
        EXPECT_EQ(outcome.status, 0) << outcome.output;
        EXPECT_EQ(testsupport::readText(dir / name).rfind(firstRow, 0), 0u);
        EXPECT_EQ(listing(dir), (std::set<std::string>{"map.esp", "magdipv2.dat", "s.qvs", name}));
        fs::remove(dir / name);
    }
    fs::remove_all(dir);
}

// SIGTERM, SIGINT and SIGHUP while a file is being written: the writer of
// every output, stopped in the middle of its body by the signal, leaves no
// temporary file. (A whole program's write is over too soon to be hit.)
TEST(OutputTargets, ASignalInTheMiddleOfAWriteLeavesNoTemporaryFile) {
    const fs::path dir = freshFolder("signals");
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (const int s : {SIGTERM, SIGINT, SIGHUP}) ::signal(s, SIG_DFL);
            base::writeOutputFile((dir / "out.png").string(), base::OnFailure::KeepPartial, [&](int fd) {
                base::writeAll(fd, "half", 4);
                (void)!::write(ready[1], "r", 1);
                for (;;) ::pause();
                return 0;
            });
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(listing(dir).size(), 1u) << "the temporary file is there while the body runs";
        ::kill(child, signalNumber);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << "the signal still ends the program";
        EXPECT_TRUE(listing(dir).empty());
    }
    fs::remove_all(dir);
}

}  // namespace
