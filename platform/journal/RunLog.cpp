/*
 * Writes a run's records to an append-only text log and reads such logs back into the journal
 * database. The Encode functions turn each record into a string, Append puts the bytes in the
 * file, and Import walks the file with a Reader and hands each complete record to the database.
 * Writer and reader share no description of the format, so the field order in each Encode function
 * must match its branch in Import, and FieldsOf must match ReadState. The process id in the file
 * name lets ImportAbandoned tell the logs of ended processes from those still being written.
 */
#include "platform/journal/RunLog.h"

#include "platform/journal/JournalError.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace platform::journal {

namespace fs = std::filesystem;

namespace {

// A field is its length in decimal, ':' and its bytes; a record is a kind letter, its
// fields and a line end, so a record cut off anywhere is recognised.
void Field(std::string& out, const std::string& bytes) {
    // The length goes first so that the bytes may themselves hold ':' or a line end: "a:b" becomes
    // "3:a:b".
    out += std::to_string(bytes.size());
    out += ':';
    out += bytes;
}
// Numbers are stored as decimal text in an ordinary field, so -5 becomes "2:-5".
void Field(std::string& out, std::int64_t number) { Field(out, std::to_string(number)); }

void FieldsOf(std::string& out, const EntryState& state) {
    for (std::int64_t number :
         {static_cast<std::int64_t>(state.kind), state.mode, state.size, state.accessed, state.modified, state.inode})
        Field(out, number);
    Field(out, state.linkTarget);
}

// A cursor over the text of one log. Each read gives none when the text does not fit. It keeps a
// reference, so the string must outlive the reader.
class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}
    bool AtEnd() const { return at_ >= text_.size(); }
    std::optional<char> Kind() {
        if (AtEnd()) return std::nullopt;
        return text_[at_++];
    }
    std::optional<std::string> Text() {
        const std::size_t colon = text_.find(':', at_);
        if (colon == std::string::npos || colon == at_ || colon - at_ > 12) return std::nullopt;
        const std::size_t length = std::strtoull(text_.substr(at_, colon - at_).c_str(), nullptr, 10);
        // A length that reaches past the end marks a record cut off: "5:ab" gives none. The
        // position moves only on success, so further field reads after a failure fail at the same
        // spot.
        if (colon + 1 + length > text_.size()) return std::nullopt;
        std::string bytes = text_.substr(colon + 1, length);
        at_ = colon + 1 + length;
        return bytes;
    }
    std::optional<std::int64_t> Number() {
        const auto text = Text();
        if (!text) return std::nullopt;
        return std::strtoll(text->c_str(), nullptr, 10);
    }
    bool LineEnd() { return at_ < text_.size() && text_[at_++] == '\n'; }

private:
    const std::string& text_;
    std::size_t at_ = 0;
};

bool ReadState(Reader& reader, EntryState& state) {
    // The declarators of one declaration are initialised from left to right, so the numbers are
    // read in the order FieldsOf wrote them. Reordering the names changes what each one receives.
    const auto kind = reader.Number(), mode = reader.Number(), size = reader.Number(), accessed = reader.Number(),
               modified = reader.Number(), inode = reader.Number();
    const auto link = reader.Text();
    if (!kind || !mode || !size || !accessed || !modified || !inode || !link) return false;
    state = {static_cast<EntryKind>(*kind), *mode, *size, *accessed, *modified, *inode, *link};
    return true;
}

// Takes "run-12.3456.log" apart into run 12, stored in `run`, and process 3456, which is returned.
// Both must be above zero; kill() takes a zero or negative number as a process group. `run` may be
// altered even when the result is none.
std::optional<pid_t> PidOfLog(const std::string& name, RunId& run) {
    // run-N.PID.log
    if (!name.starts_with("run-") || !name.ends_with(".log")) return std::nullopt;
    const std::string middle = name.substr(4, name.size() - 8);
    const std::size_t dot = middle.find('.');
    if (dot == std::string::npos) return std::nullopt;
    char* end = nullptr;
    run = std::strtoll(middle.substr(0, dot).c_str(), &end, 10);
    const long pid = std::strtol(middle.substr(dot + 1).c_str(), &end, 10);
    if (run <= 0 || pid <= 0 || *end != '\0') return std::nullopt;
    return static_cast<pid_t>(pid);
}

}  // namespace

RunLog::RunLog(const fs::path& journalDirectory, RunId run)
    : path_(journalDirectory / ("run-" + std::to_string(run) + "." + std::to_string(::getpid()) + ".log")) {
    // Append mode puts each write at the end of the file. The log is readable by its owner alone
    // and is not passed on to programs the process executes.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd_ < 0) throw JournalError("cannot create \"" + path_.string() + "\": " + std::strerror(errno));
}

RunLog::~RunLog() {
    if (fd_ >= 0) ::close(fd_);
}

// The entry's `host` and its state after the run are not written here; the latter follows in an
// "A" record tied to it by the sequence number.
std::string RunLog::Encode(const EntryRecord& entry) {
    std::string out = "E";
    Field(out, entry.sequence);
    Field(out, entry.place);
    Field(out, entry.windows);
    FieldsOf(out, entry.before);
    Field(out, entry.saved);
    return out + "\n";
}

std::string RunLog::EncodeAfter(std::int64_t sequence, const EntryState& after) {
    std::string out = "A";
    Field(out, sequence);
    FieldsOf(out, after);
    return out + "\n";
}

std::string RunLog::Encode(const DirectoryTimes& times) {
    std::string out = "T";
    Field(out, times.place);
    Field(out, times.accessed);
    Field(out, times.modified);
    return out + "\n";
}

std::string RunLog::Encode(const RegistryRecord& r) {
    std::string out = "R";
    Field(out, r.sequence);
    Field(out, static_cast<std::int64_t>(r.operation));
    Field(out, r.key);
    Field(out, r.name);
    // Widened explicitly to pick the number overload; it is written as 0 or 1, and Import takes
    // anything but 0 as true.
    Field(out, std::int64_t{r.oldPresent});
    Field(out, r.oldType);
    Field(out, r.oldData);
    Field(out, r.newType);
    Field(out, r.newData);
    return out + "\n";
}

// One write normally takes everything, but a short one is continued where it stopped and one
// interrupted by a signal is tried again. Several encoded records may be joined in one string,
// since each ends itself.
void RunLog::Append(const std::string& records) {
    for (std::size_t done = 0; done < records.size();) {
        const ssize_t written = ::write(fd_, records.data() + done, records.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw JournalError("cannot write \"" + path_.string() + "\": " + std::strerror(errno));
        done += static_cast<std::size_t>(written);
    }
}

// Stops without an error at the first record that does not read completely, and keeps those
// already handed over. Each branch checks all its fields and the line end before it calls the
// database, so half a record adds nothing.
void RunLog::Import(const fs::path& log, JournalDatabase& database, RunId run) {
    std::ifstream in(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    Reader reader(text);
    while (!reader.AtEnd()) {
        const auto kind = reader.Kind();
        if (kind == 'E') {
            EntryRecord entry;
            const auto sequence = reader.Number();
            const auto host = reader.Text(), windows = reader.Text();
            if (!sequence || !host || !windows || !ReadState(reader, entry.before)) return;
            const auto saved = reader.Text();
            if (!saved || !reader.LineEnd()) return;
            entry.sequence = *sequence;
            entry.place = *host;
            entry.windows = *windows;
            entry.saved = *saved;
            database.AddEntry(run, entry);
        } else if (kind == 'T') {
            const auto host = reader.Text();
            const auto accessed = reader.Number(), modified = reader.Number();
            if (!host || !accessed || !modified || !reader.LineEnd()) return;
            // The log carries no host path for a directory, so that member stays empty.
            database.AddDirectoryTimes(run, {*host, "", *accessed, *modified});
        } else if (kind == 'A') {
            const auto sequence = reader.Number();
            EntryState after;
            if (!sequence || !ReadState(reader, after) || !reader.LineEnd()) return;
            database.SetAfter(run, *sequence, after);
        } else if (kind == 'R') {
            const auto sequence = reader.Number(), operation = reader.Number();
            const auto key = reader.Text(), name = reader.Text();
            const auto oldPresent = reader.Number(), oldType = reader.Number();
            const auto oldData = reader.Text();
            const auto newType = reader.Number();
            const auto newData = reader.Text();
            if (!sequence || !operation || !key || !name || !oldPresent || !oldType || !oldData || !newType ||
                !newData || !reader.LineEnd())
                return;
            database.AddRegistry(run, {*sequence, static_cast<RegistryOperation>(*operation), *key, *name,
                                       *oldPresent != 0, *oldType, *oldData, *newType, *newData});
        } else {
            // With an unknown kind letter the number of fields is unknown too, so there is no
            // telling where the next record starts.
            return;
        }
    }
}

void RunLog::ImportAbandoned(JournalDatabase& database) {
    std::vector<std::pair<fs::path, RunId>> abandoned;
    std::error_code error;
    for (fs::directory_iterator it(database.Directory(), error), end; !error && it != end; it.increment(error)) {
        RunId run = 0;
        const auto pid = PidOfLog(it->path().filename().string(), run);
        // Signal 0 only asks whether the process exists. Just ESRCH counts as gone: a process of
        // another user fails with EPERM but is alive, and its log must stay. The logs are gathered
        // first, so none is removed while the directory is being read.
        if (pid && ::kill(*pid, 0) != 0 && errno == ESRCH) abandoned.emplace_back(it->path(), run);
    }
    for (const auto& [log, run] : abandoned) {
        // Each log gets its own transaction and is removed only after the commit. If an import
        // throws, its records are rolled back, the file stays for a later attempt, and the
        // remaining logs are not reached.
        database.Begin();
        try {
            Import(log, database, run);
            database.Commit();
        } catch (...) {
            database.Rollback();
            throw;
        }
        fs::remove(log, error);
    }
}

}  // namespace platform::journal
