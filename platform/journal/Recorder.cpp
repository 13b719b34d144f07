#include "platform/journal/Recorder.h"

#include "platform/journal/HostFiles.h"
#include "platform/journal/JournalError.h"
#include "platform/kernel/FileReplacement.h"
#include "platform/kernel/Machine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>

namespace platform::journal {

namespace fs = std::filesystem;

namespace {

// Both spellings of a drive's root: as the machine names it and as the file system does,
// since a replacement through a link inside the drives reaches the file by its real path.
void AddRoot(std::vector<std::pair<std::string, char>>& roots, const fs::path& root, char letter) {
    roots.emplace_back(root.lexically_normal().string(), letter);
    std::error_code error;
    const fs::path canonical = fs::canonical(root, error);
    if (!error && canonical != root) roots.emplace_back(canonical.string(), letter);
}

// Whether an entry of the layout is as it was; looking at it may have changed its access time.
bool SameEntry(const EntryState& a, const EntryState& b) {
    return a.kind == b.kind && a.mode == b.mode && a.size == b.size && a.modified == b.modified && a.inode == b.inode &&
           a.linkTarget == b.linkTarget;
}

}  // namespace

// The run goes on when a change cannot be recorded (a full disk, a damaged journal): the
// change is the user's, the journal only a record of it; the user is told once what undo
// will miss.
template <typename Work>
void Recorder::Guarded(const std::string& what, Work&& work) {
    try {
        work();
    } catch (const std::exception& error) {
        if (!warned_)
            std::cerr << "setup-engine: the change journal cannot record " << what << " (" << error.what()
                      << "); undo of run " << run_ << " will miss it\n";
        warned_ = true;
    }
}

Recorder::Recorder(const std::string& script, const std::vector<std::string>& arguments)
    : database_(kernel::Machine::Current().Directory(), JournalDatabase::Mode::Write) {
    run_ = database_.BeginRun(script, arguments, static_cast<std::int64_t>(std::time(nullptr)), ::getpid());
    log_ = std::make_unique<RunLog>(database_.Directory(), run_);
    area_ = database_.RunArea(run_);
    const kernel::Machine& machine = kernel::Machine::Current();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (auto root = machine.DriveRoot(letter)) AddRoot(roots_, *root, letter);
    }
    kernel::InstallChangeObserver(this);
    registry::InstallRegistryObserver(this);
}

Recorder::~Recorder() {
    kernel::InstallChangeObserver(nullptr);
    registry::InstallRegistryObserver(nullptr);
}

std::optional<Place> Recorder::PlaceOf(const fs::path& host) const {
    const std::string text = host.string();
    for (const auto& [root, letter] : roots_) {
        const std::string prefix = root.ends_with('/') ? root : root + "/";
        if (text != root && !text.starts_with(prefix)) continue;
        const std::string below = text.size() > prefix.size() ? text.substr(prefix.size()) : "";
        if (auto place = ParsePlace(std::string(1, letter) + ":" + (below.empty() ? "" : "/" + below))) return *place;
    }
    return PlaceOfRecordedPath(kernel::Machine::Current().Directory(), text);
}

std::string Recorder::AfterStates() {
    std::string records;
    for (auto it = changing_.begin(); it != changing_.end();) {
        Changing& entry = it->second;
        const EntryState now = StateOf(it->first);
        // An entry that changed and then kept its state since the last look is done; one
        // not changed yet (noted with others before one move) or written through an open
        // file stays watched, for a few looks when the change turns out to change nothing.
        constexpr int kLooksAtAnUnchangedEntry = 8;
        if (entry.written && *entry.written == now &&
            (now != entry.before || ++entry.looks > kLooksAtAnUnchangedEntry)) {
            it = changing_.erase(it);
            continue;
        }
        if (!entry.written || *entry.written != now) records += RunLog::EncodeAfter(entry.sequence, now);
        entry.written = now;
        ++it;
    }
    return records;
}

void Recorder::MakeArea() {
    if (areaMade_) return;
    if (::mkdir(area_.c_str(), 0700) != 0 && errno != EEXIST)
        throw JournalError("cannot create \"" + area_.string() + "\": " + std::strerror(errno));
    areaMade_ = true;
}

std::string Recorder::Save(const kernel::ChangingEntry& entry, std::int64_t sequence) {
    MakeArea();
    const std::string name = std::to_string(sequence);
    if (!LinkOrCopyAt(entry.directory, entry.name, area_ / name))
        throw JournalError("cannot keep the old content of \"" + entry.host.string() + "\": " + std::strerror(errno));
    return name;
}

std::string Recorder::ParentTimes(const kernel::ChangingEntry& entry) {
    const fs::path parent = entry.host.lexically_normal().parent_path();
    if (entry.directory == -1 || !parents_.insert(parent.string()).second) return "";
    const EntryState state = StateOfAt(entry.directory, ".");
    if (state.kind != EntryKind::Directory) return "";
    const auto place = PlaceOf(parent);
    if (!place) return "";
    return RunLog::Encode(DirectoryTimes{place->Text(), "", state.accessed, state.modified});
}

void Recorder::BeforeChange(const kernel::ChangingEntry& entry) {
    const std::lock_guard lock(mutex_);
    Guarded("a change of \"" + entry.host.string() + "\"", [&] { Record(entry); });
}

void Recorder::Record(const kernel::ChangingEntry& changing) {
    const fs::path host = changing.host.lexically_normal();
    std::string records = AfterStates();
    if (touched_.contains(host.string())) {
        if (!records.empty()) log_->Append(records);
        return;
    }
    const auto place = PlaceOf(host);
    // A file of the host outside the machine (an answers file, a tool's output) is no change
    // of the machine, and undo never reaches outside it.
    if (!place) {
        if (!records.empty()) log_->Append(records);
        return;
    }
    EntryRecord entry;
    entry.sequence = nextSequence_++;
    entry.place = place->Text();
    entry.host = host.string();
    entry.windows = place->Windows();
    if (!changing.missing) entry.before = StateOfAt(changing.directory, changing.name);
    if (entry.before.kind == EntryKind::File) entry.saved = Save(changing, entry.sequence);
    touched_.emplace(entry.host, entry.sequence);
    changing_[entry.host] = Changing{entry.sequence, entry.before, std::nullopt};
    log_->Append(records + ParentTimes(changing) + RunLog::Encode(entry));
}

void Recorder::RecordLayoutChanges(const MachineLayout& before) {
    const std::lock_guard lock(mutex_);
    const fs::path machine = kernel::Machine::Current().Directory();
    const MachineLayout now = MachineLayout::Of(machine);
    std::map<std::string, const LayoutEntry*> places;
    for (const auto& [text, entry] : before.entries) places[text] = &entry;
    for (const auto& [text, entry] : now.entries) places.try_emplace(text, &entry);
    Guarded("the drives of the machine", [&] {
        std::string records;
        for (const auto& [text, any] : places) {
            const auto old = before.entries.find(text);
            const auto found = now.entries.find(text);
            EntryRecord entry;
            entry.place = text;
            entry.host = (machine / any->place.Relative()).string();
            if (old != before.entries.end()) entry.before = old->second.state;
            const EntryState after = found != now.entries.end() ? found->second.state : EntryState{};
            if (SameEntry(entry.before, after)) continue;
            // The machine's own drive C: comes with every machine, as setup-machine init makes it.
            if (text == "./dosdevices/c:" && entry.before.kind == EntryKind::Absent && after.linkTarget == "../drive_c")
                continue;
            // An image unpacked again is a cache made anew; only the run that first unpacked
            // it takes it away.
            if (any->place.names.size() == 2 && any->place.names[0] == "disk-images" &&
                entry.before.kind != EntryKind::Absent && after.kind == EntryKind::Directory)
                continue;
            entry.sequence = nextSequence_++;
            if (entry.before.kind == EntryKind::File) {
                MakeArea();
                entry.saved = std::to_string(entry.sequence);
                if (kernel::FileReplacement::ReplaceHost(area_ / entry.saved, old->second.content) != 0)
                    throw JournalError("cannot keep the old content of \"" + entry.host + "\"");
            }
            touched_.emplace(entry.host, entry.sequence);
            records += RunLog::Encode(entry) + RunLog::EncodeAfter(entry.sequence, after);
        }
        if (!records.empty()) log_->Append(records);
    });
}

void Recorder::EndRun(int exitCode) {
    const std::lock_guard lock(mutex_);
    database_.Begin();
    try {
        RunLog::Import(log_->Path(), database_, run_);
        for (const auto& [host, sequence] : touched_) database_.SetAfter(run_, sequence, StateOf(host));
        database_.EndRun(run_, static_cast<std::int64_t>(std::time(nullptr)), exitCode);
        database_.Commit();
    } catch (...) {
        database_.Rollback();
        throw;
    }
    std::error_code ignored;
    fs::remove(log_->Path(), ignored);
}

void Recorder::AddRegistry(RegistryRecord record) {
    record.sequence = nextRegistrySequence_++;
    Guarded("a registry change of \"" + record.key + "\"", [&] { log_->Append(RunLog::Encode(record)); });
}

void Recorder::KeyCreated(registry::RegistryStore& store, registry::KeyId key) {
    const std::lock_guard lock(mutex_);
    RegistryRecord record;
    record.operation = RegistryOperation::KeyCreated;
    record.key = store.KeyPath(key);
    AddRegistry(record);
}

void Recorder::ValueSetting(registry::RegistryStore& store, registry::KeyId key, std::string_view name,
                            std::uint32_t type, std::string_view data) {
    const std::lock_guard lock(mutex_);
    RegistryRecord record;
    record.operation = RegistryOperation::ValueSet;
    record.key = store.KeyPath(key);
    record.name = std::string(name);
    if (const auto old = store.FindValue(key, name)) {
        record.oldPresent = true;
        record.name = old->name;
        record.oldType = old->type;
        record.oldData = old->data;
    }
    record.newType = type;
    record.newData = std::string(data);
    AddRegistry(record);
}

void Recorder::ValueDeleting(registry::RegistryStore& store, registry::KeyId key, std::string_view name) {
    const std::lock_guard lock(mutex_);
    const auto old = store.FindValue(key, name);
    if (!old) return;
    RegistryRecord record;
    record.operation = RegistryOperation::ValueDeleted;
    record.key = store.KeyPath(key);
    record.name = old->name;
    record.oldPresent = true;
    record.oldType = old->type;
    record.oldData = old->data;
    AddRegistry(record);
}

// The tree goes out children first, the last child first and each key's values before
// the key, so that an undo working from the newest record back makes every key again
// with its values before its children, in their order.
void Recorder::RecordDeletedTree(registry::RegistryStore& store, registry::KeyId key, const std::string& keyClass) {
    const std::vector<registry::KeyEntry> children = store.Children(key);
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        RecordDeletedTree(store, child->id, child->keyClass);
    const std::string path = store.KeyPath(key);
    const std::vector<registry::ValueEntry> values = store.Values(key);
    for (auto value = values.rbegin(); value != values.rend(); ++value) {
        RegistryRecord record;
        record.operation = RegistryOperation::ValueDeleted;
        record.key = path;
        record.name = value->name;
        record.oldPresent = true;
        record.oldType = value->type;
        record.oldData = value->data;
        AddRegistry(record);
    }
    RegistryRecord record;
    record.operation = RegistryOperation::KeyDeleted;
    record.key = path;
    record.oldPresent = true;
    record.oldData = keyClass;
    AddRegistry(record);
}

void Recorder::KeyDeleting(registry::RegistryStore& store, registry::KeyId key) {
    const std::lock_guard lock(mutex_);
    // The class of the key itself is not reachable from its id; its subkeys keep theirs.
    RecordDeletedTree(store, key, "");
}

}  // namespace platform::journal
