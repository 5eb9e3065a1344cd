// Opening files the safe way, for everything the program reads or writes.
//
// Reading (data files, scripts): only a regular file is read, and only as
// much of it as the caller can use. The name is looked at before it is
// opened: a folder, a device or a FIFO is answered as "not a regular file"
// without being opened (a writer waiting on a FIFO stays waiting), and the
// open itself never waits.
//
// Writing (pictures, screen texts): one policy for every file written.
//   - Links are followed as the kernel follows them, with one rule checked
//     here whatever the kernel's fs.protected_symlinks setting: a link in a
//     sticky, world-writable folder (/tmp) that belongs neither to the
//     folder's owner nor to this user is refused (EACCES). The file a link
//     points to is written; the link itself stays.
//   - A name that opens to a device, a FIFO or a socket is written in place,
//     never replaced: /dev/null takes the bytes, /dev/full reports a full
//     disk, a FIFO's reader gets them. A FIFO without a reader is an error
//     (ENXIO), and one that takes nothing for 5 seconds fails (ETIMEDOUT):
//     the program never waits for ever. A folder is an error (EISDIR).
//   - A name that opens to a file the program already holds open for writing
//     (/dev/stdout, /dev/fd/N, or the same file by another name) is written
//     through that descriptor: a file opened for appending is appended to.
//   - A regular file, or a name that does not exist yet, is written under a
//     unique temporary name in the same folder ("NAME.XXXXXX.part", NAME
//     shortened when the whole would pass 255 bytes; never an existing file)
//     and renamed over the name once complete. An existing regular file keeps
//     its permission bits. A failed write removes the temporary file, or, for
//     callers that ask to keep what was written, renames it over the name as
//     far as it got; SIGINT, SIGTERM or SIGHUP in the middle of a write
//     remove it too. No temporary file is left.
//   - When no file can be made beside an existing regular file (a read-only
//     folder), that file is overwritten in place, but only after the new
//     bytes are complete and the room for them is reserved: a write that
//     fails leaves the old file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace base {

enum class ReadStatus {
    Read,        // the first bytes of a regular file, up to the limit
    Missing,     // no such file (or a folder on its path is missing)
    NotRegular,  // a folder, device, FIFO, socket or a loop of links
    Unreadable,  // exists but cannot be opened or read (osError tells why)
};

struct FileRead {
    ReadStatus status = ReadStatus::Missing;
    std::uint64_t fileBytes = 0;  // the file's whole size (Read only)
    int osError = 0;              // errno of the failing call
};

// Reads at most `maxBytes` from the start of the regular file `path` into
// `bytes` (links are followed). Never blocks on a FIFO and never reads past
// the limit, however large the file says it is.
FileRead readRegularFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes);

// True when `path` names a regular file (after links), without opening it.
bool isRegularFile(const std::string& path);
// True when anything exists under `path` (a dangling link counts).
bool pathExists(const std::string& path);

enum class OnFailure {
    RemovePartial,  // a failed write leaves nothing new under the name
    KeepPartial,    // a failed write leaves what was written under the name
};

// Writes the file `name` by the policy above. `body` gets a descriptor open
// for writing (the caller must not close it) and returns 0 or the errno of
// its failing write. Returns 0 when the whole file was written and is in
// place, else the errno of the first failure (EISDIR for a folder).
int writeOutputFile(const std::string& name, OnFailure onFailure, const std::function<int(int fd)>& body);

// The reason for a failed writeOutputFile, for a message: the system's text,
// except for a FIFO or device that stalled ("nothing taken for 5 seconds").
std::string writeErrorText(int error);

// Writes all of `data` to `fd`, retrying short writes; 0 or the errno.
int writeAll(int fd, const void* data, std::size_t size);

// Text for an error message: at most `maxChars` characters of `text` (then
// "..."), control bytes and bytes outside printable ASCII shown as \xNN.
std::string printableExcerpt(const std::string& text, std::size_t maxChars = 60);

}  // namespace base
