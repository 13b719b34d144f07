// The three-way merge behind keeping Wine's registry files and registry.db in step: what
// changed on either side since the last exchange (the base) is kept on both.
#pragma once

#include "platform/registry/WineRegistryFile.h"

#include <cstdint>
#include <vector>

namespace platform::registry {

// Which side wins where both changed the same value since the last exchange.
enum class WinePrecedence { Registry, WineFiles };

struct WineMergeResult {
    // What the Wine file gets: the theirs file's header and order, new keys after them.
    WineRegistryFile file;
    // Every key the registry gets (parents included, before their children), with its
    // values in Wine's form. Keys and values whose names the registry cannot hold (RegistryCanName) are
    // left to Wine's file alone.
    std::vector<WineKey> registry;
};

// ours: every key of the registry's root (parents included), converted to Wine's form.
// theirs and base may be null (no file yet, no exchange yet). now: the FILETIME that keys
// changed by the merge get.
WineMergeResult MergeWineRegistry(const WineRegistryFile* theirs, const WineRegistryFile* base,
                                  const std::vector<WineKey>& ours, WinePrecedence precedence, std::uint64_t now);

// Whether two files hold the same keys and values as the registry sees them (names without
// regard to case, texts in code page 1252; a key listed twice counts once): a merge whose
// file is the same as Wine's in that sense leaves Wine's file as Wine wrote it.
bool SameForRegistry(const WineRegistryFile& a, const WineRegistryFile& b);

// A FILETIME (100 ns since 1601) as the seconds since 1970 of a key header.
std::uint64_t UnixSecondsOfFileTime(std::uint64_t fileTime);

}  // namespace platform::registry
