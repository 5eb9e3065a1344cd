#include "platform/sdl/DesktopNotice.h"

#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace platform::sdl {

namespace {

// libnotify's and GLib's functions, by the C types they take: the library
// is loaded at run time, so its headers are not needed to build.
using NotifyInit = int (*)(const char* appName);
using NotificationNew = void* (*)(const char* summary, const char* body, const char* icon);
using NotificationShow = int (*)(void* notification, void** error);
using ObjectUnref = void (*)(void* object);
using ErrorFree = void (*)(void* error);

struct Notify {
    NotifyInit init = nullptr;
    NotificationNew create = nullptr;
    NotificationShow show = nullptr;
    ObjectUnref unref = nullptr;
    ErrorFree freeError = nullptr;
    bool ready = false;
};

// Loaded once; the library stays for the rest of the run (GLib cannot be
// unloaded safely).
const Notify& notifyLibrary() {
    static const Notify library = [] {
        Notify n;
        void* handle = dlopen("libnotify.so.4", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return n;
        n.init = reinterpret_cast<NotifyInit>(dlsym(handle, "notify_init"));
        n.create = reinterpret_cast<NotificationNew>(dlsym(handle, "notify_notification_new"));
        n.show = reinterpret_cast<NotificationShow>(dlsym(handle, "notify_notification_show"));
        // GLib's, found through libnotify's own dependencies.
        n.unref = reinterpret_cast<ObjectUnref>(dlsym(handle, "g_object_unref"));
        n.freeError = reinterpret_cast<ErrorFree>(dlsym(handle, "g_error_free"));
        n.ready = n.init && n.create && n.show && n.unref && n.freeError && n.init("Quorvane") != 0;
        return n;
    }();
    return library;
}

bool sessionBusNamed() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address != nullptr && *address != '\0';
}

// One notice at a time goes to the desktop; libnotify is called from the
// worker only (the mutex keeps a test's direct call apart from it).
std::mutex showing;

std::mutex queue;
std::optional<std::pair<std::string, std::string>> waiting;
bool workerRunning = false;

void deliverWaiting() {
    for (;;) {
        std::pair<std::string, std::string> notice;
        {
            const std::lock_guard<std::mutex> lock(queue);
            if (!waiting) {
                workerRunning = false;
                return;
            }
            notice = std::move(*waiting);
            waiting.reset();
        }
        showDesktopNotice(notice.first, notice.second);
    }
}

}  // namespace

NoticeOutcome showDesktopNotice(const std::string& summary, const std::string& body) {
    if (!sessionBusNamed()) return NoticeOutcome::NoBus;
    const std::lock_guard<std::mutex> lock(showing);
    const Notify& library = notifyLibrary();
    if (!library.ready) return NoticeOutcome::NoLibrary;
    void* notification = library.create(summary.c_str(), body.c_str(), "quorvane");
    if (notification == nullptr) return NoticeOutcome::NotShown;
    void* error = nullptr;
    const bool shown = library.show(notification, &error) != 0;
    if (error != nullptr) library.freeError(error);
    library.unref(notification);
    return shown ? NoticeOutcome::Shown : NoticeOutcome::NotShown;
}

void sendDesktopNotice(const std::string& summary, const std::string& body) {
    if (!sessionBusNamed()) return;
    const std::lock_guard<std::mutex> lock(queue);
    waiting = std::make_pair(summary, body);
    if (workerRunning) return;
    workerRunning = true;
    // Detached: a desktop that does not answer never holds up the window,
    // nor its end.
    std::thread(deliverWaiting).detach();
}

}  // namespace platform::sdl
