// The host options of setup-engine (--name or --name=value), taken off the command line
// before the engine sees the script's own arguments.
#pragma once

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::host {

enum class UiKind { Auto, Gui, Headless };

// Whether the run confines itself (where the kernel offers it), never does, or must.
enum class ConfineMode { Auto, Off, Required };

struct HostOptions {
    std::filesystem::path machine;
    // Drive letter to host directory, or to disk images separated by commas; D: is the media.
    std::map<char, std::filesystem::path> drives;
    // Whether the command line named D: (--media or --drive=D:); else it is the current directory.
    bool mediaNamed = false;
    UiKind ui = UiKind::Auto;
    std::string windows = "95";
    // The command that runs Windows programs, such as "wine"; empty: none.
    std::string exeRunner;
    // Whether Program Manager answers the script's conversations.
    bool progman = true;
    // Whether the user may restart the machine or log off (the shutdown privilege).
    bool restart = true;
    // Answers files: replay from, record into (empty: none).
    std::filesystem::path answers;
    std::filesystem::path record;
    // The command that shows help: started with the help file's host path and the context.
    std::string helpViewer;
    bool help = false;
    bool version = false;
    // Whether the run is recorded in the machine's change journal (--no-journal: not).
    bool journal = true;
    // Run against a throwaway view of the machine and print the change plan.
    bool dryRun = false;
    ConfineMode confine = ConfineMode::Auto;
    // More directories the confined run may write beneath (--allow-write=DIR).
    std::vector<std::filesystem::path> allowWrite;
    // What is left for the engine: the script and the /NAME:value switches.
    std::vector<std::string> scriptArguments;

    // The script the run loads: the last script argument that is no switch, else setup.dat
    // (in the current directory, D:\).
    std::string Script() const;
    // The script's /NAME:value and -NAME:value switches.
    std::vector<std::string> ScriptSwitches() const;
};

// A wrong option: the message is one line for the user; the exit code is 2.
class HostOptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// environmentMachine is $SETUP_MACHINE (empty when unset); the default is ./machine.
HostOptions ParseHostOptions(const std::vector<std::string>& arguments, const std::string& environmentMachine);

std::string HostUsage();

}  // namespace platform::host
