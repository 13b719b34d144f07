// bunch list, extract and test: the commands that walk an archive.
#include "tools/bunch/Commands.h"

#include "platform/kernel/File.h"
#include "platform/kernel/FileReplacement.h"
#include "platform/kernel/FileTime.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace tools::bunch {

namespace fs = std::filesystem;
namespace kernel = platform::kernel;
using namespace install::bunch;

namespace {

constexpr std::size_t ChunkSize = 16384;

const char* MethodName(const MemberHeader& h) { return h.Method() == 1 ? "lzw" : "stored"; }

// Decodes the current member into out (when given) and returns how many bytes it held.
std::uint64_t Drain(BunchRec& r, kernel::File* out, const std::string& outPath) {
    static std::uint8_t buffer[ChunkSize];
    std::uint64_t total = 0;
    while (std::size_t n = ReadMember(r, buffer, ChunkSize)) {
        total += n;
        if (out != nullptr) {
            if (auto w = out->Write(buffer, n); !w)
                throw Failure("cannot write " + Quote(outPath) + ": " + ErrorText(w.Error()));
        }
    }
    return total;
}

}  // namespace

int List(const std::string& archive) {
    ArchiveReader reader(archive);
    BunchRec& r = reader.Record();
    std::printf("%10s %10s  %-6s  %-19s  %s\n", "Size", "Stored", "Method", "Date", "Name");
    std::size_t count = 0;
    std::uint64_t unpacked = 0, stored = 0;
    while (const char* name = NextMember(r)) {
        const MemberHeader& h = r.header;
        std::printf("%10u %10u  %-6s  %-19s  %s\n", h.UnpackedSize(), h.DataLength(), MethodName(h),
                    FormatDosDateTime(h.FatDate(), h.FatTime()).c_str(), Printable(name).c_str());
        count += 1;
        unpacked += h.UnpackedSize();
        stored += h.DataLength();
    }
    std::printf("%10llu %10llu  %zu member%s\n", static_cast<unsigned long long>(unpacked),
                static_cast<unsigned long long>(stored), count, count == 1 ? "" : "s");
    std::fflush(stdout);
    if (const std::string damage = reader.Damage(); !damage.empty()) throw Failure(damage);
    return 0;
}

int Extract(const std::string& archive, const std::string& directory, const std::vector<std::string>& members) {
    ArchiveReader reader(archive);
    BunchRec& r = reader.Record();
    std::error_code error;
    fs::create_directories(directory, error);
    if (error || !fs::is_directory(directory))
        throw Failure("cannot create the directory " + Quote(directory) +
                      (error ? ": " + error.message() : std::string()));

    std::vector<bool> found(members.size(), false);
    bool failed = false;
    bool lastReported = false;
    Progress progress("extracting " + Quote(archive));
    while (const char* name = NextMember(r)) {
        progress.Update(BunchPosition(r), r.archiveSize);
        bool wanted = members.empty();
        for (std::size_t i = 0; i < members.size(); ++i)
            if (MemberNameEquals(members[i], name)) wanted = true, found[i] = true;
        lastReported = false;
        if (!wanted) continue;  // NextMember skips its data with one seek
        // This system's rule: a member name is a file name; one that could land
        // outside the destination is skipped and said so.
        if (!IsSafeMemberName(name)) {
            Complain(Quote(archive) + ": skipping member " + Quote(Printable(name)) + ": not a plain file name");
            failed = true;
            continue;
        }
        const fs::path target = HostPath(directory) / name;
        const std::string shown = (fs::path(directory) / name).string();
        // The member goes to a temporary file beside its place and takes the place only when
        // it came whole: a damaged member leaves no file, and one already there stays. A
        // link already in the destination is replaced, never written through.
        auto out = kernel::FileReplacement::BeginHost(target);
        if (!out) throw Failure("cannot create " + Quote(shown) + ": " + ErrorText(out.Error()));
        const std::uint64_t delivered = Drain(r, &out->Content(), shown);
        reader.CheckReadError();
        if (const std::string damage = MemberDamage(r, delivered); !damage.empty()) {
            Complain(Quote(archive) + ": member " + Quote(Printable(name)) + " is damaged: " + damage);
            failed = true;
            lastReported = true;
            continue;
        }
        // The member's time is set as it is, without conversion from local time.
        kernel::FileTime time;
        // A time that cannot be set loses no data, so it fails no member.
        if (kernel::DosDateTimeToFileTime(r.header.FatDate(), r.header.FatTime(), time))
            (void)out->Content().SetLastWriteTime(time);
        if (const kernel::WinError committed = out->Commit())
            throw Failure("cannot write " + Quote(shown) + ": " + ErrorText(committed));
    }
    progress.Finish();
    // A last member cut short has been reported with its name already.
    if (const std::string damage = reader.Damage(); !damage.empty()) {
        if (!(lastReported && r.ending == BunchEnding::TruncatedData)) Complain(damage);
        failed = true;
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (!found[i]) {
            Complain(Quote(archive) + " has no member " + Quote(members[i]));
            failed = true;
        }
    }
    return failed ? 1 : 0;
}

int Test(const std::string& archive) {
    ArchiveReader reader(archive);
    BunchRec& r = reader.Record();
    std::size_t count = 0, damaged = 0;
    bool lastReported = false;
    Progress progress("testing " + Quote(archive));
    while (const char* name = NextMember(r)) {
        progress.Update(BunchPosition(r), r.archiveSize);
        const std::uint64_t delivered = Drain(r, nullptr, {});
        reader.CheckReadError();
        count += 1;
        lastReported = false;
        if (const std::string damage = MemberDamage(r, delivered); !damage.empty()) {
            lastReported = true;
            Complain(Quote(archive) + ": member " + Quote(Printable(name)) + " at offset " +
                     std::to_string(r.memberOffset) + " is damaged: " + damage);
            damaged += 1;
        }
    }
    progress.Finish();
    const std::string damage = reader.Damage();
    if (!damage.empty() && !(lastReported && r.ending == BunchEnding::TruncatedData)) Complain(damage);
    if (damaged != 0 || !damage.empty()) return 1;
    std::printf("%s: %zu member%s, whole\n", archive.c_str(), count, count == 1 ? "" : "s");
    return 0;
}

}  // namespace tools::bunch
