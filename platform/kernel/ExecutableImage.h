// What Windows' loader judges of an MZ image before it starts a process from it.
#pragma once

#include "platform/kernel/WinError.h"

namespace platform::kernel {

// The image in the open file: ERROR_SUCCESS for one a 32-bit Windows runs as a program (a
// DOS or 16-bit program, or a PE executable for the i386), ERROR_BAD_EXE_FORMAT for a PE
// file it refuses to start (a DLL, an image not marked executable, another machine's).
WinError CheckExecutableImage(int fd);

}  // namespace platform::kernel
