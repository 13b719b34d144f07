// The confinement of a run: the places it may write, read and execute, the TCP ports it may
// connect to, applied once to the process and inherited by every program it starts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace platform::confine {

// The kernel refused a ruleset that it offers (a bug, or a path that vanished while it was
// added); the message is one line.
class ConfineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Grant {
    // Everything beneath: read, execute, create, replace, remove, rename.
    Write,
    // Read and execute beneath (or the one file).
    Read,
    // Regular files beneath, not deeper: read, write, create, remove. The directory of a
    // file the run replaces in one step (temporary file beside it, then rename).
    Files,
    // One device: read, write and its controls (the terminal, /dev/null).
    Device,
};

struct Rule {
    std::filesystem::path path;
    Grant grant;
    bool operator==(const Rule&) const = default;
};

class Confinement {
public:
    enum class Outcome { Confined, NotOffered };

    // Paths that do not exist are left out when the confinement is applied.
    void Allow(const std::filesystem::path& path, Grant grant);
    void AllowConnect(std::uint16_t port);
    // Lets the run reach abstract Unix sockets made outside it. The X client library tries
    // the display's abstract socket first and gives up when that is refused.
    void AllowAbstractSockets() { abstractSockets_ = true; }

    const std::vector<Rule>& Rules() const { return rules_; }
    const std::vector<std::uint16_t>& Ports() const { return ports_; }
    bool AbstractSockets() const { return abstractSockets_; }
    // Whether the confinement lets the run write at `path` (absolute, lexically normal).
    bool Writable(const std::filesystem::path& path) const;

    // Restricts the calling thread and what it starts from now on; threads started before
    // are not. NotOffered where the kernel has no Landlock. Throws ConfineError.
    Outcome Apply() const;

private:
    std::vector<Rule> rules_;
    std::vector<std::uint16_t> ports_;
    bool abstractSockets_ = false;
};

}  // namespace platform::confine
