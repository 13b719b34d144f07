/*
 * Carries out the verbs that prepare, read and restart a machine. Those that act on one go through
 * OpenMachine first: the registry, rename and restart calls after it take no machine argument and
 * work on the one the process has opened. Library errors become Failure or Refusal, whose text
 * names the machine or file concerned. Results go to standard output, while progress and the parts
 * that failed go to standard error. Verbs that change the registry or restart the machine call
 * SyncWrites before they report how the work ended.
 */
#include "tools/setup-machine/Verbs.h"

#include "platform/diskimage/DiskImageDrive.h"
#include "platform/kernel/FileReplacement.h"
#include "platform/kernel/Machine.h"
#include "platform/kernel/MachineDirectory.h"
#include "platform/kernel/MachineRestart.h"
#include "platform/kernel/PendingRenames.h"
#include "platform/kernel/QuotedPath.h"
#include "platform/kernel/WriteSync.h"
#include "platform/registry/RegFile.h"
#include "platform/registry/RegistryStore.h"
#include "platform/registry/WineRegistrySync.h"
#include "tools/cli/Printable.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

namespace tools::setup_machine {

namespace fs = std::filesystem;
namespace kernel = platform::kernel;
namespace reg = platform::registry;

namespace {

// A .reg file larger than this is not a registry of one machine; refusing it early keeps
// a wrong file name from filling memory.
constexpr std::uintmax_t kMaxRegFileSize = 256u << 20;

// Opens the machine with its drives: the directories of mounts, the disk images of
// imageMounts, and the images its drives hold already.
kernel::Machine& OpenMachine(const fs::path& machine, const std::map<char, fs::path>& mounts = {},
                             const platform::diskimage::ImageMounts& imageMounts = {}) {
    kernel::MachineOptions options;
    options.directory = machine;
    options.mounts = mounts;
    // A pointer, because the reference Open returns is needed after the try block that guards the
    // call.
    kernel::Machine* opened = nullptr;
    try {
        opened = &kernel::Machine::Open(options);
    } catch (const kernel::MachineError& error) {
        throw Failure(error.what());
    }
    // The drives come after Open, since the images are put into the drives of an open machine.
    try {
        platform::diskimage::OpenImageDrives(imageMounts);
    } catch (const kernel::MachineError& error) {
        // With images from the command line the error is answered as a refusal, exit code 2.
        // Without them it concerns what the machine's drives already hold, which is an ordinary
        // failure.
        if (!imageMounts.empty()) throw Refusal(error.what());
        throw Failure(error.what());
    }
    // A Wine prefix used as a machine brings its registry the first time.
    try {
        // Runs on each opening, so whichever verb comes first brings the Wine registry in.
        reg::ImportWineRegistryOnFirstUse();
    } catch (const reg::StoreError& error) {
        throw Failure("the registry of " + platform::kernel::QuotedPath(machine) + ": " + error.what() + " (error " +
                      std::to_string(error.Error()) + ")");
    } catch (const reg::WineSyncError& error) {
        throw Failure(error.what());
    }
    return *opened;
}

// Reads a .reg file into memory as raw bytes, leaving the encoding to the parser.
std::string ReadWholeFile(const fs::path& file) {
    std::error_code error;
    // The size is asked before anything is read; a file of exactly 256 MiB still passes.
    const std::uintmax_t size = fs::file_size(file, error);
    if (error) throw Failure("cannot read " + platform::kernel::QuotedPath(file) + ": " + error.message());
    if (size > kMaxRegFileSize) throw Failure(platform::kernel::QuotedPath(file) + " is larger than 256 MiB");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a file whose size could be read but which could not be opened: the stream has then
    // failed without reaching an end of file.
    if (!in && !in.eof()) throw Failure("cannot read " + platform::kernel::QuotedPath(file));
    return text.str();
}

// Makes the callback that reports progress of an import or export. It keeps the pointer, not a
// copy of the text, so verb must outlive it; the callers pass string literals. The lines go to
// standard error because export-registry may be writing the registry itself to standard output.
reg::RegFileProgress ProgressLine(const char* verb) {
    return [verb](std::size_t done, std::size_t total) {
        std::cerr << "setup-machine: " << verb << ": " << done;
        // A total of 0 is left out, so the line then reads "120 keys" and not "120 of 0 keys".
        if (total != 0) std::cerr << " of " << total;
        std::cerr << " keys\n";
    };
}

// Gives store errors one wording, with the machine's path and the error number, so callers can
// append what became of the work.
std::string StoreFailure(const reg::StoreError& error, const fs::path& machine) {
    return "the registry of " + platform::kernel::QuotedPath(machine) + ": " + error.what() + " (error " +
           std::to_string(error.Error()) + ")";
}

std::string ErrorSuffix(kernel::WinError error) { return " (error " + std::to_string(error) + ")"; }

// Replaces the file in one step, so that a failed export never leaves a truncated file.
void WriteAtomically(const fs::path& file, const std::string& text) {
    // ReplaceHost answers with an error code, where 0 is success, so the branch is taken just for
    // a failure.
    if (const kernel::WinError error = kernel::FileReplacement::ReplaceHost(file, text))
        throw Failure("cannot write " + platform::kernel::QuotedPath(file) + ErrorSuffix(error));
}

// A WININIT.INI written by anyone may hold control bytes, which a terminal would obey: they
// are shown as \xNN, as bunch list shows names (backslashes stay: they separate the paths).
std::string PendingLine(const kernel::PendingRename& rename) {
    using tools::cli::Printable;
    // A deletion has no destination to show. Each name is made printable on its own, before the
    // arrow is added.
    if (rename.IsDeletion()) return "delete " + Printable(rename.source);
    return Printable(rename.destination) + " <- " + Printable(rename.source);
}

}  // namespace

// Looks at the directory without opening it, as opening could already create things in it. It has
// to be called before the directory is made, or a mistyped name could no longer be told from an
// empty machine.
void CheckMachine(const fs::path& machine, bool mayCreate) {
    using kernel::MachineDirectory;
    const MachineDirectory found = kernel::InspectMachineDirectory(machine);
    // Tested ahead of mayCreate, so that init, mount and import-registry refuse such a directory
    // too.
    if (found == MachineDirectory::Foreign)
        throw Refusal(kernel::QuotedPath(machine) + " is no machine directory (it holds other things)");
    // What gets past this line is a missing or empty directory with a verb that may not create a
    // machine.
    if (mayCreate || found == MachineDirectory::Machine || found == MachineDirectory::Unknown) return;
    throw Refusal(kernel::QuotedPath(machine) +
                  (found == MachineDirectory::Missing ? " does not exist" : " is an empty directory, no machine") +
                  " (setup-machine DIR init makes a machine)");
}

void Init(const fs::path& machine) {
    OpenMachine(machine);
    try {
        // The first export opens the store, which creates registry.db with its roots.
        std::ostringstream ignored;
        // The text is thrown away; the export is run for its effect on the store.
        reg::ExportRegFile(ignored, "HKEY_CURRENT_USER");
    } catch (const reg::StoreError& error) {
        throw Failure(StoreFailure(error, machine));
    }
    std::cout << "setup-machine: " << platform::kernel::QuotedPath(machine) << " is ready\n";
}

// Tells the two forms of mount apart by looking at the sources: a single directory becomes the
// drive, anything else is taken as a list of images. Needs at least one source, since the first
// image is named in the output.
void Mount(const fs::path& machine, const std::string& drive, const std::vector<fs::path>& sources) {
    // The cast matters: isalpha is undefined for a negative char, which a byte above 127 can be.
    if (drive.size() != 2 || drive[1] != ':' || !std::isalpha(static_cast<unsigned char>(drive[0])))
        throw UsageError("a drive is a letter and a colon, such as E:, not " + platform::kernel::QuotedPath(drive));
    // Drives are kept under capital letters, so "e:" and "E:" mean the same drive.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));
    std::error_code error;
    // A path that does not exist also answers false here and is reported by the image check below.
    if (sources.size() == 1 && fs::is_directory(sources[0], error)) {
        // Taken from the current directory now, because a relative target of a link is read from
        // the place of the link.
        const fs::path directory = fs::absolute(sources[0], error);
        OpenMachine(machine, {{letter, directory}});
        std::cout << "setup-machine: " << letter << ": is " << platform::kernel::QuotedPath(directory) << "\n";
        return;
    }
    std::vector<fs::path> images;
    for (const fs::path& image : sources) {
        // The whole list is checked before the machine is opened, so one bad path among several
        // leaves the drives alone. A directory given together with other sources fails here as
        // well.
        if (!fs::is_regular_file(image, error))
            throw Failure(platform::kernel::QuotedPath(image) + " is neither a directory nor a disk image");
        images.push_back(fs::absolute(image, error));
    }
    OpenMachine(machine, {}, {{letter, images}});
    std::cout << "setup-machine: " << letter << ": holds " << platform::kernel::QuotedPath(images[0]);
    // With three images the line ends in "(1 of 3)": the first is in the drive.
    if (images.size() > 1) std::cout << " (1 of " << images.size() << ")";
    std::cout << "\n";
}

void ImportRegistry(const fs::path& machine, const fs::path& file) {
    // Reading and parsing come before the machine is opened, so a bad file is reported with the
    // registry untouched.
    const std::string text = ReadWholeFile(file);
    std::vector<reg::RegFileKey> keys;
    try {
        keys = reg::ParseRegFile(text);
    } catch (const reg::RegFileError& error) {
        // The form is file, line, reason, as in "app.reg:12: ...", so the bad line can be found.
        throw Failure(file.string() + ":" + std::to_string(error.Line()) + ": " + error.Reason() +
                      "; nothing was imported");
    }
    OpenMachine(machine);
    try {
        const reg::RegFileCounts counts = reg::ImportRegFile(keys, ProgressLine("import-registry"));
        // Success is announced after the writes have reached the disk. This Failure is not caught
        // by the StoreError handler below, so it does not claim that nothing was imported.
        if (const kernel::WinError error = kernel::SyncWrites())
            throw Failure("the registry of " + platform::kernel::QuotedPath(machine) +
                          " could not be saved to the disk" + ErrorSuffix(error));
        std::cout << "setup-machine: imported " << counts.keys << " keys and " << counts.values << " values from "
                  << platform::kernel::QuotedPath(file) << "\n";
    } catch (const reg::StoreError& error) {
        throw Failure(StoreFailure(error, machine) + "; nothing was imported");
    }
}

// Collects the whole export in memory and writes it in one go, so an error midway puts no partial
// registry into the file or on standard output.
void ExportRegistry(const fs::path& machine, const fs::path& file, const std::optional<std::string>& key,
                    reg::RegFileFormat format) {
    OpenMachine(machine);
    std::ostringstream text;
    reg::RegFileCounts counts;
    try {
        // No key is passed on as the empty string, which asks for the whole registry.
        counts = reg::ExportRegFile(text, key.value_or(""), ProgressLine("export-registry"), format);
    } catch (const reg::StoreError& error) {
        // A key that does not exist is a likely slip of the user, so it gets a short message
        // without the error number.
        if (error.Error() == kernel::ERROR_FILE_NOT_FOUND)
            throw Failure(std::string(error.what()) + " in " + platform::kernel::QuotedPath(machine));
        throw Failure(StoreFailure(error, machine));
    }
    if (file == "-") {
        // Flushed so that the registry text is out before the lines about skipped entries.
        std::cout << text.str() << std::flush;
    } else {
        WriteAtomically(file, text.str());
    }
    // The rest is written: one entry the format cannot hold must not cost the others.
    for (const std::string& skipped : counts.skipped) std::cerr << "setup-machine: skipped: " << skipped << "\n";
    // Comes after the output is written: the file is kept, and the exit code still tells that it
    // is not whole.
    if (!counts.skipped.empty())
        throw Failure(std::to_string(counts.skipped.size()) + " entries could not be exported");
}

void Pending(const fs::path& machine) {
    OpenMachine(machine);
    const auto renames = kernel::PendingRenames();
    // A file that cannot be read is an error; an empty list prints nothing and succeeds.
    if (!renames)
        throw Failure("cannot read " + platform::kernel::QuotedPath(kernel::WininitPath()) + " of " +
                      platform::kernel::QuotedPath(machine) + ErrorSuffix(renames.Error()));
    for (const kernel::PendingRename& rename : *renames) std::cout << PendingLine(rename) << "\n";
}

// Prints each action after RestartMachine has returned, then makes the result durable and reports
// failures as a count.
void Restart(const fs::path& machine) {
    OpenMachine(machine);
    const kernel::RestartResult result = kernel::RestartMachine();
    std::size_t failed = 0;
    for (const kernel::RestartAction& action : result.actions) {
        // Standard error is tied to standard output, so the lines keep their order on a terminal.
        if (action.Succeeded()) {
            std::cout << kernel::RestartActionText(action) << "\n";
        } else {
            // A failed action is counted and the loop goes on, so the user sees the outcome of the
            // rest.
            ++failed;
            std::cerr << "setup-machine: " << kernel::RestartActionText(action) << "\n";
        }
    }
    // Done even when actions failed, because the others did change files. If saving fails, that is
    // reported in place of the count.
    if (const kernel::WinError error = kernel::SyncWrites())
        throw Failure("the restart of " + platform::kernel::QuotedPath(machine) + " could not be saved to the disk" +
                      ErrorSuffix(error));
    // With 2 failures among 5 actions the message ends in "2 of 5 actions failed".
    if (failed != 0)
        throw Failure("the restart of " + platform::kernel::QuotedPath(machine) + ": " + std::to_string(failed) +
                      " of " + std::to_string(result.actions.size()) + " actions failed");
}

}  // namespace tools::setup_machine
