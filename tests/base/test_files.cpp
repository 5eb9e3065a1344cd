// Files read and written by the program: data files are read only when they
// are regular files, and every file written follows one policy (a link is
// written through, a device or FIFO in place, never replaced; no temporary
// file is left; a "NAME.part" of the user's is never touched).
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "base/Files.h"
#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using testsupport::shellQuoted;

fs::path freshFolder(const std::string& name) { return testsupport::makeTempDir("files-" + name); }

std::set<std::string> listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

bool isCharacterDevice(const fs::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

// A copy of a system character device (made with mknod, which needs root).
bool makeDevice(const fs::path& path, unsigned major, unsigned minor) {
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0;
}

// --- Reading ----------------------------------------------------------------

TEST(ReadRegularFile, OnlyRegularFilesAreReadAndNeverPastTheLimit) {
    const fs::path dir = freshFolder("read");
    std::ofstream(dir / "small") << "abcdef";
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink("small", dir / "link");
    struct Case {
        const char* name;
        std::size_t limit;
        base::ReadStatus status;
        std::string bytes;
    };
    const Case cases[] = {
        {"small", 100, base::ReadStatus::Read, "abcdef"},
        {"small", 4, base::ReadStatus::Read, "abcd"},
        {"link", 100, base::ReadStatus::Read, "abcdef"},
        {"folder", 100, base::ReadStatus::NotRegular, ""},
        {"fifo", 100, base::ReadStatus::NotRegular, ""},  // and it does not wait for a writer
        {"missing", 100, base::ReadStatus::Missing, ""},
        {"small/below", 100, base::ReadStatus::Missing, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes;
        const base::FileRead read = base::readRegularFile((dir / c.name).string(), c.limit, bytes);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
    }
    fs::remove_all(dir);
}

TEST(ReadRegularFile, AHugeSparseFileIsReadOnlyAsFarAsAsked) {
    const fs::path dir = freshFolder("sparse");
    { std::ofstream(dir / "huge") << "9ab"; }
    fs::resize_file(dir / "huge", std::uintmax_t{4} << 30);
    std::vector<std::uint8_t> bytes;
    const base::FileRead read = base::readRegularFile((dir / "huge").string(), 10, bytes);
    EXPECT_EQ(read.status, base::ReadStatus::Read);
    EXPECT_EQ(read.fileBytes, std::uint64_t{4} << 30);
    ASSERT_EQ(bytes.size(), 10u);
    EXPECT_EQ(bytes[0], '9');
    EXPECT_EQ(bytes[9], 0);
    fs::remove_all(dir);
}

TEST(PrintableExcerpt, ShortensAndEscapes) {
    EXPECT_EQ(base::printableExcerpt("F11"), "F11");
    EXPECT_EQ(base::printableExcerpt(std::string("a\x1b[2J\n\x00\xff\\", 9)), "a\\x1B[2J\\x0A\\x00\\xFF\\\\");
    EXPECT_EQ(base::printableExcerpt(std::string(100, 'x'), 10), "xxxxxxxxxx...");
}

// --- Writing ----------------------------------------------------------------

TEST(WriteOutputFile, WritesThroughLinksAndDevicesAndNeverTouchesAPartFile) {
    const fs::path dir = freshFolder("write");
    auto write = [](const fs::path& name, const std::string& text, base::OnFailure onFailure) {
        return base::writeOutputFile(name.string(), onFailure,
                                         [&](int fd) { return base::writeAll(fd, text.data(), text.size()); });
    };
    // A new name, then a regular file replaced, with the user's own NAME.part left alone.
    std::ofstream(dir / "out.txt.part") << "mine";
    ASSERT_EQ(write(dir / "out.txt", "one", base::OnFailure::RemovePartial), 0);
    ::chmod((dir / "out.txt").c_str(), 0640);
    ASSERT_EQ(write(dir / "out.txt", "two", base::OnFailure::RemovePartial), 0);
    EXPECT_EQ(testsupport::readText(dir / "out.txt"), "two");
    EXPECT_EQ(fs::status(dir / "out.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << "a replaced file keeps its permissions";
    EXPECT_EQ(testsupport::readText(dir / "out.txt.part"), "mine");

    // A link: its target is written, the link stays (a dangling link creates its target).
    std::ofstream(dir / "target") << "old";
    fs::create_symlink("target", dir / "link");
    fs::create_symlink("created", dir / "dangling");
    EXPECT_EQ(write(dir / "link", "new", base::OnFailure::RemovePartial), 0);
    EXPECT_EQ(write(dir / "dangling", "made", base::OnFailure::RemovePartial), 0);
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(testsupport::readText(dir / "target"), "new");
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    EXPECT_EQ(testsupport::readText(dir / "created"), "made");

    // A folder, a FIFO without a reader, a link loop: errors, nothing replaced, no wait.
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    EXPECT_EQ(write(dir / "folder", "x", base::OnFailure::RemovePartial), EISDIR);
    EXPECT_EQ(write(dir / "fifo", "x", base::OnFailure::RemovePartial), ENXIO);
    EXPECT_EQ(write(dir / "loop1", "x", base::OnFailure::RemovePartial), ELOOP);
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));

    // A write that fails: removed, or kept as far as it got.
    auto failing = [](int fd) {
        base::writeAll(fd, "half", 4);
        return ENOSPC;
    };
    EXPECT_EQ(base::writeOutputFile((dir / "gone").string(), base::OnFailure::RemovePartial, failing), ENOSPC);
    EXPECT_EQ(base::writeOutputFile((dir / "kept").string(), base::OnFailure::KeepPartial, failing), ENOSPC);
    EXPECT_FALSE(fs::exists(dir / "gone"));
    EXPECT_EQ(testsupport::readText(dir / "kept"), "half");

    const std::set<std::string> expected = {"out.txt",  "out.txt.part", "target", "link",  "dangling", "created",
                                            "folder",   "fifo",         "loop1",  "loop2", "kept"};
    EXPECT_EQ(listing(dir), expected) << "no temporary file is left";
    fs::remove_all(dir);
}

// Every file the program writes, aimed at devices, links and a name beside a
// "NAME.part", through the real program.
TEST(OutputFilePolicy, EveryOutputOfTheProgram) {
    ASSERT_TRUE(testsupport::bundledDataPresent());
    const fs::path dir = freshFolder("policy");
    for (const char* file : {"map.esp", "magdipv2.dat"}) fs::create_symlink(fs::path(QUORVANE_DATA_DIR) / file, dir / file);

    struct Output {
        const char* what;
        std::string name;
        std::function<std::string(const std::string&)> arguments;  // for the output's name
        bool pcx;
    };
    auto withScript = [&dir](const std::string& script) {
        std::ofstream(dir / "s.qvs") << script;
        return std::string("--script s.qvs");
    };
    const Output outputs[] = {
        {"--exit-text", "out.txt", [&](const std::string& n) { return withScript("key F8\n") + " --exit-text " + shellQuoted(n); }, false},
        {"--exit-screenshot", "out.png", [&](const std::string& n) { return withScript("key F8\n") + " --exit-screenshot " + shellQuoted(n); }, false},
        {"text", "out.txt", [&](const std::string& n) { return withScript("key F8\ntext " + n + "\n"); }, false},
        {"screenshot", "out.png", [&](const std::string& n) { return withScript("key F8\nscreenshot " + n + "\n"); }, false},
        {"F6", "F-A.PCX", [&](const std::string&) { return withScript("key F6\n") + " --exit-text last.txt"; }, true},
    };
    const bool devices = makeDevice(dir / "probe", 1, 3);
    fs::remove(dir / "probe");
    for (const Output& output : outputs) {
        SCOPED_TRACE(output.what);
        const fs::path name = dir / output.name;
        auto clean = [&] {
            for (const char* left : {"target", "last.txt"}) fs::remove(dir / left);
            fs::remove(name);
            fs::remove(dir / (output.name + ".part"));
        };
        auto run = [&] { return testsupport::runProgramIn(dir, output.arguments(output.name), 60); };
        auto diskFullShown = [&] { return testsupport::readText(dir / "last.txt").find("DISK FULL") != std::string::npos; };

        // A link to a regular file: the file is written, the link stays.
        clean();
        std::ofstream(dir / "target") << "old";
        fs::create_symlink("target", name);
        auto outcome = run();
        EXPECT_EQ(outcome.status, 0) << outcome.output;
        EXPECT_TRUE(fs::is_symlink(name));
        EXPECT_GT(fs::file_size(dir / "target"), 100u);

        // The user's NAME.part stays as it was; no temporary file is left.
        clean();
        std::ofstream(dir / (output.name + ".part")) << "mine";
        outcome = run();
        EXPECT_EQ(outcome.status, 0) << outcome.output;
        EXPECT_EQ(testsupport::readText(dir / (output.name + ".part")), "mine");
        EXPECT_GT(fs::file_size(name), 100u);
        std::set<std::string> expected = {"map.esp", "magdipv2.dat", "s.qvs", output.name, output.name + ".part"};
        if (output.pcx) expected.insert("last.txt");
        EXPECT_EQ(listing(dir), expected);

        if (!devices) continue;
        // Copies of /dev/null and /dev/full: written in place, never replaced.
        clean();
        ASSERT_TRUE(makeDevice(name, 1, 3));
        outcome = run();
        EXPECT_EQ(outcome.status, 0) << outcome.output;
        EXPECT_TRUE(isCharacterDevice(name)) << "the null device is still a device";

        clean();
        ASSERT_TRUE(makeDevice(name, 1, 7));
        outcome = run();
        if (output.pcx) {
            EXPECT_EQ(outcome.status, 3) << outcome.output;
            EXPECT_EQ(outcome.output, "quorvane: F-A.PCX: not saved, the disk is full\n");
            EXPECT_TRUE(diskFullShown());
        } else {
            EXPECT_EQ(outcome.status, 3) << outcome.output;
            EXPECT_NE(outcome.output.find("No space left on device"), std::string::npos) << outcome.output;
        }
        EXPECT_TRUE(isCharacterDevice(name)) << "the full device is still a device";
        clean();
    }
    if (!devices) GTEST_SKIP() << "mknod is not allowed here: the device cases were not run";
    fs::remove_all(dir);
}

TEST(OutputFilePolicy, TheSystemFullDeviceGivesStatusThree) {
    ASSERT_TRUE(testsupport::bundledDataPresent());
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const fs::path dir = testsupport::makeBundledDataDir("devfull");
    std::ofstream(dir / "s.qvs") << "key F8\n";
    const auto outcome = testsupport::runProgramIn(dir, "--script s.qvs --exit-text /dev/full", 60);
    EXPECT_EQ(outcome.status, 3) << outcome.output;
    EXPECT_NE(outcome.output.find("/dev/full: No space left on device"), std::string::npos) << outcome.output;
    EXPECT_TRUE(isCharacterDevice("/dev/full"));
    fs::remove_all(dir);
}

}  // namespace

namespace {

// F6 under a file-size limit: the write fails as on a full disk, with the
// message, instead of the program being killed by SIGXFSZ.
TEST(OutputFilePolicy, AFileSizeLimitIsAFullDisk) {
    ASSERT_TRUE(testsupport::bundledDataPresent());
    const fs::path dir = freshFolder("fsize");
    for (const char* file : {"map.esp", "magdipv2.dat"}) fs::create_symlink(fs::path(QUORVANE_DATA_DIR) / file, dir / file);
    std::ofstream(dir / "s.qvs") << "key F6\n";
    // 16 blocks (8 KB for a shell counting 512-byte blocks): room for the
    // screen text, not for the picture of the map.
    auto outcome = testsupport::runProgramIn(dir, "--script s.qvs --exit-text last.txt", 60, "ulimit -f 16");
    EXPECT_EQ(outcome.status, 3) << "a picture asked for and not saved: " << outcome.output;
    EXPECT_EQ(outcome.output, "quorvane: F-A.PCX: not saved, the disk is full\n");
    EXPECT_NE(testsupport::readText(dir / "last.txt").find("DISK FULL"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "F-A.PCX")) << "the picture as far as it was written";

    // "Disk not ready" (a link into a folder that is not there), then, after
    // F2 has named the picture anew, an F6 that saves: the run saved what it
    // was last asked for, status 0.
    fs::remove(dir / "F-A.PCX");
    fs::create_symlink("missing/F-A.PCX", dir / "F-A.PCX");
    std::ofstream(dir / "again.qvs") << "key F6\ntext after-f6.txt\nkey k\nkey F2\ntype FN31PR\nenter\n"
                                        "type EM79UT\nenter\nkey F6\n";
    outcome = testsupport::runProgramIn(dir, "--script again.qvs", 60);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_NE(testsupport::readText(dir / "after-f6.txt").find("Disk not ready"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "FN31EM79.PCX"));
    fs::remove_all(dir);
}

// A picture that fails under a file-size limit: one line of the program's
// own, nothing from the PNG library, and no temporary file left.
TEST(OutputFilePolicy, AFailedPictureIsReportedOnce) {
    if (!fs::exists(fs::path(QUORVANE_DATA_DIR) / "map.esp")) GTEST_SKIP() << "no bundled map";
    const fs::path dir = freshFolder("pngerror");
    for (const char* file : {"map.esp", "magdipv2.dat"}) fs::create_symlink(fs::path(QUORVANE_DATA_DIR) / file, dir / file);
    std::ofstream(dir / "s.qvs") << "key F8\n";
    const auto outcome =
        testsupport::runProgramIn(dir, "--script s.qvs --exit-screenshot new.png", 60, "ulimit -f 1");
    EXPECT_EQ(outcome.status, 3);
    EXPECT_EQ(outcome.output, "quorvane: new.png: File too large\n");
    EXPECT_EQ(listing(dir), (std::set<std::string>{"map.esp", "magdipv2.dat", "s.qvs"}));
    fs::remove_all(dir);
}

}  // namespace
