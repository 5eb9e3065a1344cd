// The window's notices on the desktop (a notification bubble) through
// libnotify, the library the desktops' notification servers are spoken to
// with over the session's D-Bus. The library is loaded (dlopen) only when
// the first notice is due and the session has a bus: the command-line
// program, a script run and a session without a bus never load it, and a
// machine without libnotify only goes without the bubbles.
#pragma once

#include <string>

namespace platform::sdl {

enum class NoticeOutcome {
    NoBus,       // DBUS_SESSION_BUS_ADDRESS is not set: nothing was tried
    NoLibrary,   // libnotify.so.4 cannot be loaded
    NotShown,    // the desktop refused it or did not answer
    Shown,
};

// Shows the notice and waits for the desktop's answer (up to D-Bus's own
// limit of about 25 s): the worker's step, and the tests'.
NoticeOutcome showDesktopNotice(const std::string& summary, const std::string& body);

// Hands the notice to a worker of its own and returns at once. Notices that
// come while one is on its way wait for it, the newest one only.
void sendDesktopNotice(const std::string& summary, const std::string& body);

}  // namespace platform::sdl
