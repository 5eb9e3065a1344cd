#include "base/Files.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace base {

namespace {

// More links in a row than this are a loop, as the kernel counts them.
constexpr int maxLinkHops = 40;
constexpr const char* temporaryPattern = ".XXXXXX";
constexpr const char* temporarySuffix = ".part";
// The longest name one folder entry can have (NAME_MAX of Linux file systems).
constexpr std::size_t longestEntryName = 255;
// A FIFO or device that takes nothing for this long fails the write.
constexpr int stallLimitMilliseconds = 5000;
// Descriptors the program may have been started with, looked at for /dev/fd/N.
constexpr int highestInheritedDescriptor = 1023;

std::string parentOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The rule the kernel applies with fs.protected_symlinks, checked here
// whatever that setting is: a link in a sticky, world-writable folder (/tmp)
// is followed only when it belongs to the folder's owner or to this user.
bool linkRefused(const std::string& link, const struct stat& linkStatus) {
    struct stat folder {};
    if (::stat(parentOf(link).c_str(), &folder) != 0) return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return shared && linkStatus.st_uid != folder.st_uid && linkStatus.st_uid != ::geteuid();
}

// Follows `name` through symbolic links, in every part of the path, to a
// path without links (its last part may not exist). Returns 0, ELOOP,
// EACCES for a link refused by the rule above, or the errno of a folder on
// the way that is missing or cannot be read.
int resolvePath(const std::string& name, std::string& resolved) {
    std::vector<std::string> pending;  // parts still to walk, the next one last
    auto push = [&pending](const std::string& path) {
        std::vector<std::string> parts;
        std::size_t at = 0;
        while (at <= path.size()) {
            const std::size_t slash = path.find('/', at);
            const std::size_t end = slash == std::string::npos ? path.size() : slash;
            if (end > at) parts.push_back(path.substr(at, end - at));
            if (slash == std::string::npos) break;
            at = slash + 1;
        }
        pending.insert(pending.end(), parts.rbegin(), parts.rend());
    };
    std::string prefix = !name.empty() && name[0] == '/' ? "/" : "";
    push(name);
    int hops = 0;
    while (!pending.empty()) {
        const std::string part = pending.back();
        pending.pop_back();
        if (part == ".") continue;
        if (part == "..") {
            // The prefix holds no links, so its parent is found by its text.
            const std::size_t length = prefix.size();
            const bool upward = prefix.empty() || (length >= 3 && prefix.compare(length - 3, 3, "../") == 0);
            if (upward) {
                prefix += "../";
            } else if (prefix != "/") {
                const std::size_t slash = prefix.find_last_of('/', length - 2);
                prefix = slash == std::string::npos ? "" : prefix.substr(0, slash + 1);
            }
            continue;
        }
        const std::string candidate = prefix + part;
        struct stat status {};
        if (::lstat(candidate.c_str(), &status) != 0) {
            const int error = errno;
            if (pending.empty() && error == ENOENT) {
                resolved = candidate;  // a new name
                return 0;
            }
            return error;
        }
        if (!S_ISLNK(status.st_mode)) {
            if (pending.empty()) {
                resolved = candidate;
                return 0;
            }
            prefix = candidate + "/";
            continue;
        }
        if (++hops > maxLinkHops) return ELOOP;
        if (linkRefused(candidate, status)) return EACCES;
        std::string link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(candidate.c_str(), link.data(), link.size());
        if (length < 0) return errno;
        if (static_cast<std::size_t>(length) >= link.size()) return ENAMETOOLONG;  // changed meanwhile
        link.resize(static_cast<std::size_t>(length));
        if (!link.empty() && link[0] == '/') prefix = "/";
        push(link);
    }
    resolved = prefix.empty() ? "." : prefix;
    return 0;
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

int closeKeepingFirstError(int fd, int result) {
    if (::close(fd) != 0 && result == 0) return errno;
    return result;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A descriptor other than `own`, open for writing on the same file: the
// program's standard output or another descriptor it was started with,
// reached by a name such as /dev/stdout or /dev/fd/3. -1 when none is.
int inheritedDescriptorOf(const struct stat& file, int own) {
    for (int fd = 0; fd <= highestInheritedDescriptor; ++fd) {
        if (fd == own) continue;
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) continue;
        struct stat status {};
        if (::fstat(fd, &status) == 0 && sameFile(status, file)) return fd;
    }
    return -1;
}

// A file in memory that the body writes into when the bytes go elsewhere
// afterwards (a FIFO or device, or a file that must not be cut before the
// new bytes are all there). -1 with errno set when none can be made.
int memoryFile() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    return ::memfd_create("quorvane-output", MFD_CLOEXEC);
#else
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return -1;
    const int fd = ::dup(::fileno(file));
    std::fclose(file);
    return fd;
#endif
}

// Writes `size` bytes at the start of `from` to `to`, waiting at most the
// stall limit whenever `to` (non-blocking) takes nothing.
int copyWithStallLimit(int from, std::size_t size, int to) {
    std::vector<std::uint8_t> chunk(64 * 1024);
    std::size_t done = 0;
    while (done < size) {
        const std::size_t wanted = std::min(chunk.size(), size - done);
        const ssize_t got = ::pread(from, chunk.data(), wanted, static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) return EIO;
        std::size_t sent = 0;
        while (sent < static_cast<std::size_t>(got)) {
            const ssize_t written = ::write(to, chunk.data() + sent, static_cast<std::size_t>(got) - sent);
            if (written > 0) {
                sent += static_cast<std::size_t>(written);
                continue;
            }
            if (written == 0) return ENOSPC;
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
            pollfd waiting{to, POLLOUT, 0};
            const int ready = ::poll(&waiting, 1, stallLimitMilliseconds);
            if (ready == 0) return ETIMEDOUT;
            if (ready < 0 && errno != EINTR) return errno;
        }
        done += static_cast<std::size_t>(got);
    }
    return 0;
}

// Runs the body into a file in memory; `size` gets what it wrote.
int bodyIntoMemory(const std::function<int(int fd)>& body, int& memory, std::size_t& size) {
    memory = memoryFile();
    if (memory < 0) return errno;
    if (const int error = body(memory)) return error;
    struct stat status {};
    if (::fstat(memory, &status) != 0) return errno;
    size = static_cast<std::size_t>(status.st_size);
    return 0;
}

// A FIFO, device or socket: the bytes go to what `fd` is open on, with the
// stall limit; nothing is replaced.
int writeToStream(int fd, const std::function<int(int fd)>& body) {
    int memory = -1;
    std::size_t size = 0;
    int result = bodyIntoMemory(body, memory, size);
    if (result == 0) result = copyWithStallLimit(memory, size, fd);
    if (memory >= 0) ::close(memory);
    return closeKeepingFirstError(fd, result);
}

// A regular file that cannot be replaced (no file can be made beside it):
// it is overwritten in place, but only once the new bytes are complete and
// the room for them is reserved, so that a failure leaves the old file.
int overwriteInPlace(int fd, const std::function<int(int fd)>& body) {
    int memory = -1;
    std::size_t size = 0;
    int result = bodyIntoMemory(body, memory, size);
    if (result == 0 && size > 0) {
        // A full disk or a file-size limit fails here, before a byte is
        // changed; a file system that cannot reserve (EINVAL, EOPNOTSUPP) goes on.
        const int reserved = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
        if (reserved != 0 && reserved != EINVAL && reserved != EOPNOTSUPP) result = reserved;
    }
    if (result == 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~(O_NONBLOCK | O_APPEND));
        if (::lseek(fd, 0, SEEK_SET) < 0) result = errno;
    }
    if (result == 0) result = copyWithStallLimit(memory, size, fd);
    if (result == 0 && ::ftruncate(fd, static_cast<off_t>(size)) != 0) result = errno;
    if (memory >= 0) ::close(memory);
    return closeKeepingFirstError(fd, result);
}

// The temporary file being written, removed when SIGINT, SIGTERM or SIGHUP
// ends the program in the middle of a write.
char pendingTemporary[4096];
volatile std::sig_atomic_t temporaryPending = 0;
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removeTemporaryAndEnd(int signalNumber) {
    if (temporaryPending) ::unlink(pendingTemporary);
    temporaryPending = 0;
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);  // delivered when the handler returns
}

// Watches the signals that would end the program (those left at their
// default action) while a temporary file exists; restores them after.
struct TemporaryGuard {
    struct sigaction previous[3] {};
    bool installed[3] = {false, false, false};

    explicit TemporaryGuard(const std::string& temporary) {
        if (temporary.size() >= sizeof pendingTemporary) return;
        std::memcpy(pendingTemporary, temporary.c_str(), temporary.size() + 1);
        temporaryPending = 1;
        for (int k = 0; k < 3; ++k) {
            struct sigaction current {};
            if (::sigaction(endingSignals[k], nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
            struct sigaction action {};
            action.sa_handler = removeTemporaryAndEnd;
            sigemptyset(&action.sa_mask);
            for (int other : endingSignals) sigaddset(&action.sa_mask, other);
            installed[k] = ::sigaction(endingSignals[k], &action, &previous[k]) == 0;
        }
    }
    ~TemporaryGuard() {
        temporaryPending = 0;
        for (int k = 0; k < 3; ++k) {
            if (installed[k]) ::sigaction(endingSignals[k], &previous[k], nullptr);
        }
    }
    TemporaryGuard(const TemporaryGuard&) = delete;
    TemporaryGuard& operator=(const TemporaryGuard&) = delete;
};

// "FOLDER/NAME.XXXXXX.part", NAME shortened when the whole entry would be
// longer than a folder entry can be.
std::string temporaryTemplate(const std::string& target) {
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string entry = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::size_t added = std::strlen(temporaryPattern) + std::strlen(temporarySuffix);
    if (entry.size() + added > longestEntryName) entry.resize(longestEntryName - added);
    return folder + entry + temporaryPattern + temporarySuffix;
}

}  // namespace

FileRead readRegularFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    FileRead result;
    // Looked at before it is opened: opening a FIFO, even without waiting,
    // would release a writer waiting on it.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) {
        result.osError = errno;
        result.status = errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing
                        : errno == ELOOP                    ? ReadStatus::NotRegular
                                                            : ReadStatus::Unreadable;
        return result;
    }
    if (!S_ISREG(before.st_mode)) {
        result.status = ReadStatus::NotRegular;
        return result;
    }
    // O_NONBLOCK: should a FIFO take the file's place meanwhile, no wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.osError = errno;
        result.status = errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing
                        : errno == ENXIO                    ? ReadStatus::NotRegular
                                                            : ReadStatus::Unreadable;
        return result;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        result.osError = errno;
        result.status = ReadStatus::Unreadable;
        ::close(fd);
        return result;
    }
    if (!S_ISREG(status.st_mode)) {
        result.status = ReadStatus::NotRegular;
        ::close(fd);
        return result;
    }
    result.fileBytes = static_cast<std::uint64_t>(status.st_size);
    const std::size_t wanted =
        result.fileBytes < maxBytes ? static_cast<std::size_t>(result.fileBytes) : maxBytes;
    bytes.resize(wanted);
    std::size_t got = 0;
    while (got < wanted) {
        const ssize_t n = ::read(fd, bytes.data() + got, wanted - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.osError = errno;
            result.status = ReadStatus::Unreadable;
            ::close(fd);
            bytes.clear();
            return result;
        }
        if (n == 0) break;  // the file shrank meanwhile
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    ::close(fd);
    result.status = ReadStatus::Read;
    return result;
}

bool isRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool pathExists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

int writeAll(int fd, const void* data, std::size_t size) {
    const auto* at = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, at, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A write that takes nothing will take nothing more: the medium is full.
        if (written == 0) return ENOSPC;
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int writeOutputFile(const std::string& name, OnFailure onFailure, const std::function<int(int fd)>& body) {
    if (name.empty()) return ENOENT;
    // Every link on the way, checked by the shared-folder rule; the file the
    // name stands for, where a temporary file can be made beside it.
    std::string target;
    if (const int error = resolvePath(name, target)) return error;

    // What the name opens to, the kernel following the links: never created
    // or cut here. O_NONBLOCK: a FIFO without a reader fails (ENXIO) at once.
    struct stat status {};
    bool exists = false;
    const int fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        if (::fstat(fd, &status) != 0) return closeKeepingFirstError(fd, errno);
        // A FIFO, device or socket is written in place and never replaced.
        if (!S_ISREG(status.st_mode)) return writeToStream(fd, body);
        // The program's own output (/dev/stdout, /dev/fd/N, or a file open
        // on one): written through that descriptor, so that a file opened
        // for appending is appended to and never replaced.
        const int inherited = inheritedDescriptorOf(status, fd);
        if (inherited >= 0) {
            ::close(fd);
            const int own = ::fcntl(inherited, F_DUPFD_CLOEXEC, 0);
            if (own < 0) return errno;
            return closeKeepingFirstError(own, body(own));
        }
        struct stat atTarget {};
        if (::stat(target.c_str(), &atTarget) != 0 || !sameFile(atTarget, status)) {
            // Reached by a name that is not a path (a /proc link): no
            // folder to write a temporary file in.
            return overwriteInPlace(fd, body);
        }
        ::close(fd);
        exists = true;
    } else {
        const int error = errno;
        if (error == EISDIR || error == ENXIO || error == ELOOP) return error;
        exists = ::stat(target.c_str(), &status) == 0;
        if (exists && S_ISDIR(status.st_mode)) return EISDIR;
        if (exists && !S_ISREG(status.st_mode)) return error;
        if (!exists && error != ENOENT) return error;
    }

    // A regular file or a new name: a unique temporary file beside it, so
    // that no existing file (a "NAME.part" of the user's among them) is touched.
    std::string temporary = temporaryTemplate(target);
    const int suffixLength = static_cast<int>(std::strlen(temporarySuffix));
    const int temporaryFd = ::mkostemps(temporary.data(), suffixLength, O_CLOEXEC);
    if (temporaryFd < 0) {
        if (!exists) return errno;
        // No file can be made beside an existing one (a read-only folder, a
        // kernel setting): the file is overwritten in place, if it may be,
        // once the new bytes are complete.
        const int inPlace = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (inPlace < 0) return errno;
        return overwriteInPlace(inPlace, body);
    }
    TemporaryGuard guard(temporary);
    ::fchmod(temporaryFd, exists ? static_cast<mode_t>(status.st_mode & 07777) : newFileMode());
    const int result = closeKeepingFirstError(temporaryFd, body(temporaryFd));
    if (result == 0 || onFailure == OnFailure::KeepPartial) {
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            const int error = errno;
            ::unlink(temporary.c_str());
            return result != 0 ? result : error;
        }
        return result;
    }
    ::unlink(temporary.c_str());
    return result;
}

std::string writeErrorText(int error) {
    if (error == ETIMEDOUT) return "nothing taken for " + std::to_string(stallLimitMilliseconds / 1000) + " seconds";
    return std::strerror(error);
}

std::string printableExcerpt(const std::string& text, std::size_t maxChars) {
    static const char hex[] = "0123456789ABCDEF";
    std::string shown;
    const std::size_t length = text.size() < maxChars ? text.size() : maxChars;
    for (std::size_t k = 0; k < length; ++k) {
        const auto ch = static_cast<unsigned char>(text[k]);
        if (ch >= 0x20 && ch < 0x7F && ch != '\\') {
            shown += static_cast<char>(ch);
        } else if (ch == '\\') {
            shown += "\\\\";
        } else {
            shown += "\\x";
            shown += hex[ch >> 4];
            shown += hex[ch & 0x0F];
        }
    }
    if (text.size() > maxChars) shown += "...";
    return shown;
}

}  // namespace base
