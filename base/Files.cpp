#include "base/Files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

namespace {

// More links in a row than this are a loop, as the kernel counts them.
constexpr int maxLinkHops = 40;
constexpr const char* temporarySuffix = ".part";

// Follows `name` through symbolic links to the name that is not a link (it
// may not exist). Returns 0 or ELOOP.
int resolveLinks(const std::string& name, std::string& target) {
    target = name;
    for (int hops = 0; hops < maxLinkHops; ++hops) {
        struct stat status {};
        if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return 0;
        std::string link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
        if (length < 0) return errno;
        if (static_cast<std::size_t>(length) >= link.size()) return ENAMETOOLONG;  // changed meanwhile
        link.resize(static_cast<std::size_t>(length));
        if (!link.empty() && link[0] == '/') {
            target = link;
        } else {
            const std::size_t slash = target.rfind('/');
            target = slash == std::string::npos ? link : target.substr(0, slash + 1) + link;
        }
    }
    return ELOOP;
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

}  // namespace

FileRead readRegularFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    FileRead result;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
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
    std::string target;
    if (const int error = resolveLinks(name, target)) return error;

    struct stat status {};
    const bool exists = ::stat(target.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) return EISDIR;
    if (exists && !S_ISREG(status.st_mode)) {
        // A device, FIFO or socket is written in place and never replaced.
        // O_NONBLOCK: a FIFO without a reader fails (ENXIO) instead of waiting.
        const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return errno;
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        return closeKeepingFirstError(fd, body(fd));
    }

    // A regular file or a new name: a unique temporary file beside it, so
    // that no existing file (a "NAME.part" of the user's among them) is touched.
    std::string temporary = target + ".XXXXXX" + temporarySuffix;
    const int suffixLength = static_cast<int>(std::char_traits<char>::length(temporarySuffix));
    const int fd = ::mkostemps(temporary.data(), suffixLength, O_CLOEXEC);
    if (fd < 0) {
        if (!exists) return errno;
        // No file can be made beside an existing one (a read-only folder, a
        // kernel setting): the file itself is written in place, if it may be.
        const int inPlace = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
        if (inPlace < 0) return errno;
        return closeKeepingFirstError(inPlace, body(inPlace));
    }
    ::fchmod(fd, exists ? static_cast<mode_t>(status.st_mode & 07777) : newFileMode());
    const int result = closeKeepingFirstError(fd, body(fd));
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
