// Standard input, output and error (descriptors 0, 1 and 2) as the program
// finds them at start. A descriptor that is closed when the program starts
// (`quorvane ... >&-`) would be taken by the next file or socket opened,
// a library's load-time constructor included, and what the program prints
// would go into that. So each closed one is opened on /dev/null before
// anything else runs (app/main.cpp calls openClosedStandardDescriptors from
// the executable's .preinit_array, which runs before the constructors of
// the shared libraries), and the program remembers that it was closed.
#pragma once

namespace base {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, and notes
// which were. Uses nothing that needs the C++ run time to be set up.
void openClosedStandardDescriptors() noexcept;

// True when descriptor `fd` (0, 1 or 2) was closed when
// openClosedStandardDescriptors ran.
bool standardDescriptorWasClosed(int fd) noexcept;

// Ends the program as a write to a pipe without a reader ends a program
// that does not catch SIGPIPE (the shell's status 141), even where the
// signal is ignored or blocked: for output whose reader has gone (`| head`).
[[noreturn]] void endByBrokenPipe() noexcept;

}  // namespace base
