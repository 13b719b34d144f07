// The check an undo makes before it changes anything: each entry of the run against the state
// the run left it in, reached by handle; what someone changed since is named and left.
#pragma once

#include "platform/journal/EntryAccess.h"
#include "platform/journal/JournalDatabase.h"
#include "platform/journal/Place.h"

#include <cstddef>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace platform::journal {

// "C:\a.txt (/m/drive_c/a.txt)", or the host path alone for the machine's own entries.
std::string Shown(const EntryRecord& entry);
// The machine's own layout a run changes when it opens the machine: drive links and images.
bool IsMachineLayout(const Place& place);
// A directory of the machine where one disk image is unpacked.
bool IsImageCache(const Place& place);

// What an undo does with one entry.
enum class Step {
    Restore,  // put back as it was before the run
    Done,     // back in its before-state already
    Left,     // changed after the run (or holds what was): left as it is
};

class EntryCheck {
public:
    // area is the run's area of old contents, held open.
    EntryCheck(const std::vector<EntryRecord>& entries, const std::vector<Place>& places, const RunRecord& run,
               EntryAccess& access, int area, std::ostream& messages);

    // Decides for each entry what the undo does with it, naming on messages each that
    // someone changed: a file not as the run left it, a link where the record has a
    // directory, a directory the run made that holds what the run did not make. A
    // directory above an entry that is left stays too.
    std::vector<Step> Steps();
    // How many entries Steps named.
    std::size_t Changed() const { return changed_; }
    // The temporaries the run's engine left beside its entries, by the place of their directory.
    std::map<std::string, std::vector<std::string>> Temporaries();

private:
    Step StepOf(const EntryRecord& entry, const Place& place);
    Step Changed(const EntryRecord& entry, const std::string& how);

    const std::vector<EntryRecord>& entries_;
    const std::vector<Place>& places_;
    const RunRecord& run_;
    EntryAccess& access_;
    int area_;
    std::ostream& messages_;
    // The names the run recorded in each directory, by the directory's place.
    std::map<std::string, std::set<std::string>> children_;
    std::size_t changed_ = 0;
};

}  // namespace platform::journal
