// Records one run in the machine's change journal: the state of every entry of the drives
// before the run's first change to it (with the old content kept in the run's area), the
// registry changes in their order, and how the run left each entry, once the change is made
// and again at the end.
#pragma once

#include "platform/journal/JournalDatabase.h"
#include "platform/journal/MachineLayout.h"
#include "platform/journal/Place.h"
#include "platform/journal/RunLog.h"
#include "platform/kernel/ChangeObserver.h"
#include "platform/registry/RegistryObserver.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform::journal {

class Recorder : public kernel::ChangeObserver, public registry::RegistryObserver {
public:
    // Starts a run entry in the journal of the current machine and installs itself as the
    // kernel's and the registry's observer. Throws JournalError.
    Recorder(const std::string& script, const std::vector<std::string>& arguments);
    // Removes itself as observer; a run that was not ended keeps no end (it was cut off).
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Records what opening the machine changed in its layout since `before` was looked at:
    // drive links, unpacked disk images and the drives' lists of them.
    void RecordLayoutChanges(const MachineLayout& before);
    // Records how the run left every entry it touched, and its exit code.
    void EndRun(int exitCode);
    RunId Run() const { return run_; }

    void BeforeChange(const kernel::ChangingEntry& entry) override;
    void KeyCreated(registry::RegistryStore& store, registry::KeyId key) override;
    void ValueSetting(registry::RegistryStore& store, registry::KeyId key, std::string_view name, std::uint32_t type,
                      std::string_view data) override;
    void ValueDeleting(registry::RegistryStore& store, registry::KeyId key, std::string_view name) override;
    void KeyDeleting(registry::RegistryStore& store, registry::KeyId key) override;

private:
    template <typename Work>
    void Guarded(const std::string& what, Work&& work);
    void Record(const kernel::ChangingEntry& entry);
    // Where a host path the kernel names lies in the machine; none for one outside it.
    std::optional<Place> PlaceOf(const std::filesystem::path& host) const;
    // How the entries changed since the last note were left, for the log: the kernel notes a
    // change before it makes it, so the one before is made by now.
    std::string AfterStates();
    // Keeps the old content of a file: a hard link to its inode, a copy across file systems.
    std::string Save(const kernel::ChangingEntry& entry, std::int64_t sequence);
    void MakeArea();
    // The record of the directory's times before the run's first change in it, once.
    std::string ParentTimes(const kernel::ChangingEntry& entry);
    void AddRegistry(RegistryRecord record);
    void RecordDeletedTree(registry::RegistryStore& store, registry::KeyId key, const std::string& keyClass);

    std::mutex mutex_;
    JournalDatabase database_;
    RunId run_ = 0;
    std::unique_ptr<RunLog> log_;
    std::filesystem::path area_;
    bool areaMade_ = false;
    bool warned_ = false;
    // Drive roots (as written and as the file system names them) to their letters.
    std::vector<std::pair<std::string, char>> roots_;
    std::map<std::string, std::int64_t> touched_;
    // Entries whose state may still change, with the state last written for them.
    struct Changing {
        std::int64_t sequence = 0;
        EntryState before;
        std::optional<EntryState> written;
        int looks = 0;
    };
    std::map<std::string, Changing> changing_;
    std::set<std::string> parents_;
    std::int64_t nextSequence_ = 1;
    std::int64_t nextRegistrySequence_ = 1;
};

}  // namespace platform::journal
