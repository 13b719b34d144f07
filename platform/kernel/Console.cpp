/*
 * Writes straight to the standard error descriptor without a stream buffer, repeating after short
 * writes and EINTR and dropping the rest on another failure.
 */
#include "platform/kernel/Console.h"

#include <cerrno>

#include <unistd.h>

namespace platform::kernel {

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void WriteStandardError(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace platform::kernel
