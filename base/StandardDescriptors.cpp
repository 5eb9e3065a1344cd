#include "base/StandardDescriptors.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace base {

namespace {

// Bit fd set when descriptor fd was closed at start. Constant-initialised:
// it is written before any constructor has run.
unsigned closedAtStart = 0;

}  // namespace

void openClosedStandardDescriptors() noexcept {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        closedAtStart |= 1u << fd;
        // The lowest free descriptor: this one, as those below it are open.
        // Without /dev/null (a bare chroot) the descriptor stays closed.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

bool standardDescriptorWasClosed(int fd) noexcept {
    return fd >= 0 && fd <= 2 && (closedAtStart & (1u << fd)) != 0;
}

void endByBrokenPipe() noexcept {
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipeOnly, nullptr);
    std::raise(SIGPIPE);
    ::_exit(128 + SIGPIPE);
}

}  // namespace base
