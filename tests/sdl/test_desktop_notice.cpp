// The window's desktop notices (platform/sdl/DesktopNotice.h): without a
// session bus nothing is tried and libnotify is never loaded; with one (a
// private dbus-daemon started by the test, on a socket in its own folder)
// the notice reaches the desktop's notification server, a small Python
// server that writes down each Notify call it is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>

#include "platform/sdl/DesktopNotice.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Scratch.h"

namespace {

using testsupport::shellQuoted;

bool libnotifyLoaded() {
    void* handle = dlopen("libnotify.so.4", RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}

// Polls `done` every 0.1 s for up to 200 s (an outside program's start on a
// busy machine).
template <typename Done>
bool waitFor(Done done) {
    for (int k = 0; k < 2000; ++k) {
        if (done()) return true;
        testsupport::runShellCommand("sleep 0.1");
    }
    return done();
}

TEST(DesktopNotice, WithoutASessionBusNothingIsTriedAndLibnotifyStaysUnloaded) {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    platform::sdl::sendDesktopNotice("Quorvane: AU spot 120 km away", "OH8K heard by SM2CEW");
    EXPECT_EQ(platform::sdl::showDesktopNotice("Quorvane: AU spot 120 km away", "OH8K heard by SM2CEW"),
              platform::sdl::NoticeOutcome::NoBus);
    EXPECT_FALSE(libnotifyLoaded());
}

// A python3 that has the D-Bus and GLib bindings (Debian python3-dbus,
// python3-gi); empty when there is none.
std::string pythonWithDbus() {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        const std::string check = std::string(python) + " -c 'import dbus, dbus.mainloop.glib, gi.repository.GLib' 2>/dev/null";
        if (testsupport::runShellCommand(check).status == 0) return python;
    }
    return {};
}

TEST(DesktopNotice, ANoticeReachesTheSessionsNotificationServer) {
    if (testsupport::runShellCommand("command -v dbus-daemon >/dev/null").status != 0)
        GTEST_SKIP() << "needs dbus-daemon (Debian dbus-daemon)";
    const std::string python = pythonWithDbus();
    if (python.empty()) GTEST_SKIP() << "needs python3 with dbus and gi (Debian python3-dbus, python3-gi)";
    if (!std::filesystem::exists("/usr/lib/x86_64-linux-gnu/libnotify.so.4") &&
        testsupport::runShellCommand("ldconfig -p | grep -q 'libnotify.so.4 '").status != 0)
        GTEST_SKIP() << "needs libnotify (Debian libnotify4)";
    const auto dir = testsupport::makeTempDir("desktop-notice");
    const std::string folder = shellQuoted(dir.string());
    // The bus on a socket in the test's folder: no other program's session.
    testsupport::runShellCommand("cd " + folder +
                                 " && (dbus-daemon --session --nofork --address=unix:path=" + (dir / "bus").string() +
                                 " --print-address=1 >address 2>bus.log & echo $! >bus.pid)");
    struct Stop {
        std::filesystem::path dir;
        ~Stop() {
            for (const char* pid : {"server.pid", "bus.pid"})
                testsupport::runShellCommand("kill $(cat " + shellQuoted((dir / pid).string()) + ") 2>/dev/null");
        }
    } stop{dir};
    std::string address;
    ASSERT_TRUE(waitFor([&] {
        address = testsupport::readText(dir / "address");
        return address.find('\n') != std::string::npos;
    })) << testsupport::readText(dir / "bus.log");
    address.erase(address.find('\n'));
    testsupport::runShellCommand("cd " + folder + " && (DBUS_SESSION_BUS_ADDRESS=" + shellQuoted(address) + " " + python +
                                 " " + shellQuoted(std::string(QUORVANE_SOURCE_DIR) + "/tests/sdl/notification_server.py") +
                                 " calls.jsonl ready >server.log 2>&1 & echo $! >server.pid)");
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(dir / "ready"); })) << testsupport::readText(dir / "server.log");

    ASSERT_EQ(::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1), 0);
    EXPECT_EQ(platform::sdl::showDesktopNotice("Quorvane: AU spot 120 km away", "OH8K (KP24) heard by SM2CEW (KP15) on 2m"),
              platform::sdl::NoticeOutcome::Shown);
    // The window's way: handed to the worker, the call returning at once.
    platform::sdl::sendDesktopNotice("Quorvane: Kp 5.33, at or above 5", "The K-index has reached the alert level 5.");
    ASSERT_TRUE(waitFor([&] {
        const std::string calls = testsupport::readText(dir / "calls.jsonl");
        return std::count(calls.begin(), calls.end(), '\n') >= 2;
    })) << testsupport::readText(dir / "server.log");
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    const testsupport::ProcessOutcome calls = testsupport::runShellCommand(
        python + " -c 'import json,sys\nfor line in open(sys.argv[1]): c = json.loads(line); print(c[\"app_name\"], \"|\", c[\"summary\"], \"|\", c[\"body\"])' " +
        shellQuoted((dir / "calls.jsonl").string()));
    EXPECT_EQ(calls.output,
              "Quorvane | Quorvane: AU spot 120 km away | OH8K (KP24) heard by SM2CEW (KP15) on 2m\n"
              "Quorvane | Quorvane: Kp 5.33, at or above 5 | The K-index has reached the alert level 5.\n");
}

}  // namespace
