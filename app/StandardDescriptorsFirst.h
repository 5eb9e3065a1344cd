// Included once by each program's main (app/main.cpp, app/CommandMain.cpp):
// before the constructors of the shared libraries (a library may open a
// socket at load time, which would take a closed descriptor 1 and then get
// the program's output), descriptors 0 to 2 are made open first of all, from
// the executable's .preinit_array (base/StandardDescriptors.h).
#pragma once

#include "base/StandardDescriptors.h"

#if defined(__ELF__) && !defined(__EMSCRIPTEN__)
namespace {
void openStandardDescriptorsFirst(int, char**, char**) { base::openClosedStandardDescriptors(); }
[[gnu::section(".preinit_array"), gnu::used]] void (*const openStandardDescriptorsAtLoad)(int, char**, char**) =
    openStandardDescriptorsFirst;
}  // namespace
#endif
