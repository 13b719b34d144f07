/*
 * Takes a snapshot of the disk-images directory and of the direct entries of disk-images and
 * dosdevices. Add looks at one entry, reads its content when it is a file, and files it under its
 * place's text. An area that cannot be listed adds no entries and raises no error.
 */
#include "platform/journal/MachineLayout.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace platform::journal {

namespace fs = std::filesystem;

namespace {

void Add(MachineLayout& layout, const fs::path& machine, std::vector<std::string> names) {
    fs::path host = machine;
    for (const std::string& name : names) host /= name;
    LayoutEntry entry;
    entry.place.names = std::move(names);
    entry.state = StateOf(host);
    // An entry can vanish between the listing and this look.
    if (entry.state.kind == EntryKind::Absent) return;
    if (entry.state.kind == EntryKind::File) {
        std::ifstream in(host, std::ios::binary);
        entry.content.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Text() has built its key, such as "./dosdevices/d:", before emplace moves the entry.
    layout.entries.emplace(entry.place.Text(), std::move(entry));
}

}  // namespace

MachineLayout MachineLayout::Of(const fs::path& machineDirectory) {
    MachineLayout layout;
    Add(layout, machineDirectory, {"disk-images"});
    for (const char* area : {"disk-images", "dosdevices"}) {
        std::error_code error;
        for (fs::directory_iterator it(machineDirectory / area, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            // Images being unpacked right now are no part of any run's record.
            if (name.find(".new-") != std::string::npos) continue;
            Add(layout, machineDirectory, {area, name});
        }
    }
    return layout;
}

}  // namespace platform::journal
