// The emulated Windows machine: a host directory laid out like a Wine prefix, with its drives.
#pragma once

#include "platform/kernel/DriveMedium.h"
#include "platform/kernel/WinError.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace platform::kernel {

enum class WindowsFlavor { Win95, NT4 };

// Why a machine could not be opened; the message names the host path.
class MachineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MachineOptions {
    std::filesystem::path directory;
    // Drive letter (upper case) to host directory, mounted for this run in dosdevices.
    // Disk images are put in drives by their driver once the machine is open
    // (platform/diskimage/DiskImageDrive.h).
    std::map<char, std::filesystem::path> mounts;
    WindowsFlavor windows = WindowsFlavor::Win95;
    std::string moduleFileName = "D:\\SETUP.EXE";
    // Current directory of the process at start, a Windows path.
    std::string currentDirectory = "D:\\";
    // The host's environment (NAME=value), passed through to the machine as Wine passes it.
    std::vector<std::string> hostEnvironment;
};

// One machine is current per process; every kernel service acts on it.
class Machine {
public:
    // Creates what is missing (dosdevices/c:, drive_c/windows, its system directory),
    // writes the mount links and makes the machine current. Throws MachineError.
    static Machine& Open(const MachineOptions& options);
    static Machine& Current();
    static bool HasCurrent();
    // Counts the machines opened in this process, so that what is kept per directory of
    // one machine is not taken for another's.
    static std::uint64_t Generation();

    const std::filesystem::path& Directory() const { return directory_; }
    WindowsFlavor Windows() const { return windows_; }
    const std::string& ModuleFileName() const { return moduleFileName_; }

    // The host directory behind a drive letter, or the error a missing drive
    // (ERROR_PATH_NOT_FOUND) or a drive without a disk (ERROR_NOT_READY) gives.
    [[nodiscard]] Result<std::filesystem::path> DriveRoot(char letter) const;
    // The same with the root's status, which resolution needs and need not ask for again.
    [[nodiscard]] Result<std::filesystem::path> DriveRoot(char letter, struct stat& rootStatus) const;
    // The host link of a drive letter: dosdevices/x:.
    std::filesystem::path DriveLink(char letter) const;

    // The medium of a drive that holds one (a disk image), which makes the drive
    // write-protected; nullptr for a host directory.
    const DriveMedium* MediumOf(char letter) const;
    // Gives a drive its medium, or none (nullptr): called by the medium's driver when it
    // puts a medium in the drive or takes it out. A machine opened again starts without.
    void SetMedium(char letter, std::unique_ptr<const DriveMedium> medium);

    // The state of the machine's one process, kept here for the kernel's services
    // (FileSystem.h, Environment.h reach it through these).
    char CurrentDrive() const { return currentDrive_; }
    // The current directory of a drive as a Windows path ("C:\" at start).
    std::string DriveCurrentDirectory(char letter) const;
    void SetDriveCurrentDirectory(char letter, const std::string& windowsPath, bool makeCurrentDrive);
    std::vector<std::string>& EnvironmentStrings() { return environment_; }
    const std::vector<std::string>& HostEnvironment() const { return hostEnvironment_; }

    ~Machine();

private:
    explicit Machine(const MachineOptions& options);
    void CreateLayout(const MachineOptions& options);

    std::filesystem::path directory_;
    WindowsFlavor windows_;
    std::string moduleFileName_;
    char currentDrive_ = 'C';
    std::map<char, std::string> currentDirectories_;
    std::vector<std::string> environment_;
    std::vector<std::string> hostEnvironment_;
    std::map<char, std::unique_ptr<const DriveMedium>> media_;
};

}  // namespace platform::kernel
