// The commands of the bunch tool and what they share: errors that carry their exit
// code, archive opening, progress lines, and the forms of sizes and dates.
#pragma once

#include "install/bunch/BunchRec.h"
#include "tools/cli/ToolMain.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tools::bunch {

using cli::Failure;
using cli::UsageError;

int Create(const std::string& archive, const std::vector<std::string>& files, bool stored);
int List(const std::string& archive);
int Extract(const std::string& archive, const std::string& directory, const std::vector<std::string>& members);
int Test(const std::string& archive);

// The host layer's files take absolute paths; the user's are made absolute here.
std::filesystem::path HostPath(const std::string& path);
// 'path' in single quotes, as every message writes a path.
std::string Quote(const std::string& path);
// A name from an archive as a terminal may show it: control bytes as \xNN, so that a
// name can neither forge lines nor talk to the terminal.
std::string Printable(const std::string& name);
// "error 2 (the file was not found)" for a Windows error code of the host layer.
std::string ErrorText(std::uint32_t error);
// The one line of a problem on the standard error stream: "bunch: text".
void Complain(const std::string& text);

// An archive opened for reading; a read error of the file makes it a Failure at the
// next Check.
class ArchiveReader {
public:
    explicit ArchiveReader(const std::string& path);
    install::bunch::BunchRec& Record() { return *record_; }
    const std::string& Path() const { return path_; }
    // Throws Failure when the file could not be read.
    void CheckReadError() const;
    // Empty when the archive ended where it should; otherwise what is wrong and where.
    std::string Damage() const;

private:
    std::string path_;
    std::unique_ptr<install::bunch::BunchRec> record_;
};

// Whether a decoded member is whole, and if not, why: empty when it is.
std::string MemberDamage(const install::bunch::BunchRec& record, std::uint64_t delivered);

// Progress lines for long work on the standard error stream, at most one a second.
class Progress {
public:
    explicit Progress(std::string what) : what_(std::move(what)) {}
    void Update(std::uint64_t done, std::uint64_t total);
    void Finish();

private:
    std::string what_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_ = start_;
    bool shown_ = false;
};

std::string FormatDosDateTime(std::uint16_t date, std::uint16_t time);

}  // namespace tools::bunch
