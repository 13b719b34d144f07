// bunch create: an archive of the given files, LZW-compressed unless --stored.
#include "tools/bunch/Commands.h"

#include "install/bunch/BunchWriter.h"
#include "platform/kernel/File.h"
#include "platform/kernel/FileTime.h"

#include <filesystem>
#include <iostream>
#include <limits>
#include <system_error>

namespace tools::bunch {

namespace fs = std::filesystem;
namespace kernel = platform::kernel;
using namespace install::bunch;

namespace {

struct Input {
    std::string path;
    std::string name;
};

// Returns the whole file and sets date and time for its member header; an open, size or read error
// leaves as a Failure naming the path.
std::vector<std::uint8_t> ReadWhole(const std::string& path, std::uint16_t& date, std::uint16_t& time) {
    auto file = kernel::File::CreateHost(HostPath(path), kernel::GENERIC_READ, kernel::OPEN_EXISTING);
    if (!file) throw Failure("cannot open " + Quote(path) + ": " + ErrorText(file.Error()));
    auto size = file->Size();
    if (!size) throw Failure("cannot read " + Quote(path) + ": " + ErrorText(size.Error()));
    // A size of 4294967295 bytes still passes; one more would not fit 32 bits.
    if (*size > std::numeric_limits<std::uint32_t>::max())
        throw Failure(Quote(path) + " is too large for an archive member (4 GiB or more)");
    std::vector<std::uint8_t> data;
    data.resize(*size);
    std::size_t done = 0;
    while (done < data.size()) {
        auto got = file->Read(data.data() + done, data.size() - done);
        if (!got) throw Failure("cannot read " + Quote(path) + ": " + ErrorText(got.Error()));
        // A read may return less than asked, so the loop goes on; zero bytes before the end would
        // otherwise repeat for ever.
        if (*got == 0) throw Failure(Quote(path) + " became shorter while it was read");
        done += *got;
    }
    // The member keeps the file's modification time in the MS-DOS form, which holds the
    // years 1980 to 2107 only; a time outside them becomes 1980-01-01 00:00.
    date = 0x21;
    time = 0;
    if (auto written = file->LastWriteTime(); written) {
        // Separate variables, so a failed conversion cannot leave half a result in date and time.
        std::uint16_t d = 0, t = 0;
        if (kernel::FileTimeToDosDateTime(*written, d, t)) date = d, time = t;
    }
    return data;
}

}  // namespace

// Checks the names of all files before anything is written, then reads and adds the files one at a
// time in the order given. Returns 0 or throws.
int Create(const std::string& archive, const std::vector<std::string>& files, bool stored) {
    if (files.empty()) throw UsageError("create needs at least one file");
    std::vector<Input> inputs;
    for (const auto& path : files) {
        // Directories are dropped: a/x.txt and b/x.txt both become x.txt and are refused below,
        // while a path ending in a slash yields an empty name.
        const std::string name = fs::path(path).filename().string();
        if (!IsSafeMemberName(name)) throw Failure(Quote(path) + " has no plain file name to store");
        if (name.size() + 1 > MaxNameLength) throw Failure("the name of " + Quote(path) + " is longer than 127 bytes");
        for (const auto& earlier : inputs)
            if (MemberNameEquals(earlier.name, name))
                throw Failure(Quote(earlier.path) + " and " + Quote(path) + " would have the same member name");
        inputs.push_back({path, name});
    }

    // The archive is written beside its place and renamed into it when complete, so
    // a failed run leaves no half-written archive.
    const std::string temporary = archive + ".part";
    // CREATE_ALWAYS also overwrites a .part file left by an interrupted run.
    auto out = kernel::File::CreateHost(HostPath(temporary), kernel::GENERIC_WRITE, kernel::CREATE_ALWAYS);
    if (!out) throw Failure("cannot create " + Quote(temporary) + ": " + ErrorText(out.Error()));
    KernelArchiveFile file(std::move(*out));
    // Removal errors are ignored, so the failure that led here is the one reported.
    auto discard = [&temporary] {
        std::error_code ignored;
        fs::remove(temporary, ignored);
    };
    try {
        BunchWriter writer(file);
        Progress progress("creating " + Quote(archive));
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            MemberInfo info;
            info.name = inputs[i].name;
            const auto data = ReadWhole(inputs[i].path, info.fatDate, info.fatTime);
            auto written = writer.AddMember(info, data, stored);
            if (!written) throw Failure("cannot write " + Quote(temporary) + ": " + ErrorText(written.Error()));
            progress.Update(i + 1, inputs.size());
        }
        // Write errors that surface late are caught here, before the archive takes its name.
        if (kernel::WinError e = file.File().Flush(); e != 0)
            throw Failure("cannot write " + Quote(temporary) + ": " + ErrorText(e));
        file.File().Close();
        progress.Finish();
    } catch (...) {
        // Closed first, since some systems do not remove an open file.
        file.File().Close();
        discard();
        throw;
    }
    std::error_code error;
    // An archive already at this place is replaced only now, so it survives a failure up to here.
    fs::rename(temporary, archive, error);
    if (error) {
        // discard uses its own error_code, so error still holds the reason the rename failed.
        discard();
        throw Failure("cannot create " + Quote(archive) + ": " + error.message());
    }
    return 0;
}

}  // namespace tools::bunch
