// Host file operations the journal needs to keep and put back entries: a file kept by a
// hard link (or a copy with its mode and times across file systems), times set exactly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform::journal {

// Makes `to` (which must not exist) name the content of `from`: a hard link where the file
// system allows one, else a copy with the same mode and times. False with errno on failure.
bool LinkOrCopy(const std::filesystem::path& from, const std::filesystem::path& to);
// A copy with the same mode and times, never a link. False with errno on failure.
bool CopyFile(const std::filesystem::path& from, const std::filesystem::path& to);
// The same for the entry name of a directory held open.
bool LinkOrCopyAt(int directory, const std::string& name, const std::filesystem::path& to);
bool CopyFileAt(int directory, const std::string& name, const std::filesystem::path& to);
// The same between entry names of two directories held open; no link is followed.
bool CopyFileBetween(int fromDirectory, const std::string& fromName, int toDirectory, const std::string& toName);
bool LinkOrCopyBetween(int fromDirectory, const std::string& fromName, int toDirectory, const std::string& toName);
// Sets access and modification times in nanoseconds, without following a link.
bool SetTimes(const std::filesystem::path& host, std::int64_t accessed, std::int64_t modified);
bool SetTimesAt(int directory, const std::string& name, std::int64_t accessed, std::int64_t modified);
// A name beside the entry name for a file about to be renamed over it: the form of
// FileReplacement's temporaries, so a kill leaves nothing a script sees.
std::string TemporaryNameFor(const std::string& name);

}  // namespace platform::journal
