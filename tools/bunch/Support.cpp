// What the commands of the bunch tool share.
#include "tools/bunch/Commands.h"

#include "install/bunch/ArchiveFile.h"
#include "platform/kernel/File.h"
#include "tools/cli/Printable.h"

#include <cstdio>
#include <iostream>

namespace tools::bunch {

namespace kernel = platform::kernel;
using namespace install::bunch;

std::string Quote(const std::string& path) { return "'" + path + "'"; }

// The backslash is escaped too, so a name that really holds the four characters \x0a shows as
// \x5cx0a and cannot be taken for an escaped newline.
std::string Printable(const std::string& name) { return tools::cli::Printable(name, "\\"); }

// Does not throw when the path cannot be made absolute: std::filesystem::absolute then returns an
// empty path, and the text as typed is used, so the failure surfaces when the file is opened.
std::filesystem::path HostPath(const std::string& path) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    return absolute.empty() ? std::filesystem::path(path) : absolute;
}

// The number is part of every answer; the words in parentheses follow only for the codes listed
// here. An unlisted code 1234 gives just "error 1234".
std::string ErrorText(std::uint32_t error) {
    const char* text = nullptr;
    switch (error) {
    case kernel::ERROR_FILE_NOT_FOUND: text = "the file was not found"; break;
    case kernel::ERROR_PATH_NOT_FOUND: text = "the path was not found"; break;
    case kernel::ERROR_ACCESS_DENIED: text = "access denied"; break;
    case kernel::ERROR_NOT_ENOUGH_MEMORY: text = "not enough memory"; break;
    case kernel::ERROR_SHARING_VIOLATION: text = "the file is in use"; break;
    case kernel::ERROR_DISK_FULL: text = "the disk is full"; break;
    case kernel::ERROR_INVALID_NAME: text = "the name is not valid"; break;
    case kernel::ERROR_FILE_EXISTS:
    case kernel::ERROR_ALREADY_EXISTS: text = "the file exists"; break;
    default: break;
    }
    std::string out = "error " + std::to_string(error);
    if (text != nullptr) out += std::string(" (") + text + ")";
    return out;
}

void Complain(const std::string& text) { std::cerr << "bunch: " << text << '\n'; }

// Either leaves record_ set or throws, which is why the other methods use it without a null check.
// A failed open reports the system's error; a null record from OpenBunch has no code to show, so
// that message names the path alone.
ArchiveReader::ArchiveReader(const std::string& path) : path_(path) {
    auto file = kernel::File::CreateHost(HostPath(path), kernel::GENERIC_READ, kernel::OPEN_EXISTING);
    if (!file) throw Failure("cannot open " + Quote(path) + ": " + ErrorText(file.Error()));
    // The tool works outside any machine, so the cluster size is the usual 4096.
    record_ = OpenBunch(std::make_unique<KernelArchiveFile>(std::move(*file)), DefaultClusterSize);
    if (!record_) throw Failure("cannot read " + Quote(path));
}

// A failed read is a failed operation and not a fault of the archive, so it is thrown here instead
// of being described as damage.
void ArchiveReader::CheckReadError() const {
    if (record_->readError != 0) throw Failure("cannot read " + Quote(path_) + ": " + ErrorText(record_->readError));
}

// Throws first if reading failed, so a returned text speaks of the archive's contents alone.
std::string ArchiveReader::Damage() const {
    CheckReadError();
    const BunchRec& r = *record_;
    // An empty text means that no fault is recorded. It covers None as well as EndOfArchive, so it
    // does not prove that the end was reached.
    if (r.ending == BunchEnding::EndOfArchive || r.ending == BunchEnding::None) return {};
    std::uint64_t offset = r.memberOffset;
    return Quote(path_) + " is damaged at offset " + std::to_string(offset) + ": " + BunchEndingText(r.ending);
}

// Looks for the most basic cause first. Data cut off by the end of the archive would also leave
// the decoder short of input, so that test precedes the decoder's own ending. An empty result
// means that no fault was found.
std::string MemberDamage(const BunchRec& r, std::uint64_t delivered) {
    // A member's data starts behind its fixed-size header and its name, counted from the start of
    // the member.
    const std::uint64_t dataOffset = r.memberOffset + HeaderSize + r.header.NameLength();
    std::string fault;
    if (dataOffset + r.header.DataLength() > r.archiveSize) {
        fault = "the archive ends inside its data";
    } else if (r.lzw) {
        const LzwStream& s = *r.lzw;
        // totalIn includes bytes still waiting in the input buffer, so these are taken off. With
        // totalIn 8192, inValid 4096 and inOffset 100, 3996 bytes wait and 4196 are consumed.
        const std::uint64_t consumed = s.totalIn - (s.inValid - s.inOffset);
        const std::string where = " at offset " + std::to_string(dataOffset + consumed);
        switch (s.ending) {
        // A proper end code leaves the fault empty, so the comparison of lengths below still
        // decides.
        case LzwEnding::EndOfData: break;
        case LzwEnding::InputExhausted: fault = "the compressed data ends before its end code"; break;
        case LzwEnding::GarbageCode: fault = "garbage code " + std::to_string(s.badCode) + where; break;
        case LzwEnding::StringTooLong: fault = "a string longer than the dictionary" + where; break;
        case LzwEnding::TooWide: fault = "codes wider than 14 bits" + where; break;
        case LzwEnding::NoMemory: fault = "no memory for its output" + where; break;
        case LzwEnding::None: fault = "not decoded to its end"; break;
        }
    } else if (r.header.DataLength() != r.header.UnpackedSize()) {
        // Stored data is the file itself, so the two sizes have to agree.
        fault = "stored data of " + std::to_string(r.header.DataLength()) + " bytes for a file of " +
                std::to_string(r.header.UnpackedSize());
    }
    // Reached with an empty fault only when nothing more exact was found, so it does not replace a
    // better explanation.
    if (fault.empty() && delivered != r.header.UnpackedSize()) fault = "the data ends early";
    // The byte counts are added only to an existing fault; otherwise the result would no longer be
    // empty for a whole member.
    if (!fault.empty())
        fault +=
            " (" + std::to_string(delivered) + " of " + std::to_string(r.header.UnpackedSize()) + " bytes decoded)";
    return fault;
}

void Progress::Update(std::uint64_t done, std::uint64_t total) {
    const auto now = std::chrono::steady_clock::now();
    // Limits the output to one line a second, however often the caller reports.
    if (now - last_ < std::chrono::seconds(1)) return;
    last_ = now;
    shown_ = true;
    // A total of zero counts as complete and avoids the division by zero. Fractions are cut off:
    // 999 of 1000 shows 99%.
    const unsigned percent = total == 0 ? 100 : unsigned(done * 100 / total);
    std::cerr << "bunch: " << what_ << ": " << percent << "%\n";
}

void Progress::Finish() {
    // Work that was too short for a progress line also gets no closing line.
    if (!shown_) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    std::cerr << "bunch: " << what_ << ": done in " << text << " s\n";
}

// The date packs years since 1980, month and day into 7, 4 and 5 bits; the time packs hours,
// minutes and two-second units into 5, 6 and 5. Date 0x2821 and time 0x63C5 give "2000-01-01
// 12:30:10". Fields are not checked, so a zero date prints as 1980-00-00.
std::string FormatDosDateTime(std::uint16_t date, std::uint16_t time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", 1980u + (date >> 9), (date >> 5) & 0xFu,
                  date & 0x1Fu, unsigned(time >> 11), (time >> 5) & 0x3Fu, (time & 0x1Fu) * 2);
    return text;
}

}  // namespace tools::bunch
