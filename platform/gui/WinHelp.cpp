/*
 * Shows help by starting an external viewer process, or writes a debug line when no viewer command
 * is set. SetHelpViewer stores the command as words; for HELP_CONTEXT, WinHelp has StartViewer
 * append the resolved file and the context number, spawn the process and remember its pid for
 * later reaping.
 */
#include "platform/gui/Window.h"

#include "platform/kernel/Machine.h"
#include "platform/kernel/PathResolution.h"
#include "platform/kernel/System.h"

#include <spawn.h>
#include <sys/wait.h>
#include <cstdio>
#include <sstream>
#include <vector>

extern char** environ;

namespace platform::gui {

namespace {

std::vector<std::string>& ViewerCommand() {
    static std::vector<std::string> words;
    return words;
}

std::vector<pid_t>& Viewers() {
    static std::vector<pid_t> started;
    return started;
}

// Viewers run beside the setup; the ones that have ended are reaped here.
void ReapViewers() {
    // With WNOHANG, waitpid returns 0 while the child still runs, so that pid stays; its own pid
    // or -1 removes it from the list.
    std::erase_if(Viewers(), [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool StartViewer(const std::string& helpFile, unsigned long context) {
    if (!kernel::Machine::HasCurrent()) return false;
    const auto resolved = kernel::ResolveExisting(helpFile);
    if (!resolved) return false;
    // Works on a copy, so the words added below do not pile up in the stored command.
    std::vector<std::string> words = ViewerCommand();
    words.push_back(resolved->host.string());
    words.push_back(std::to_string(context));
    std::vector<char*> argv;
    // The pointers lead into the strings of words, which must not change until the spawn.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ReapViewers();
    // posix_spawnp, never a shell: the file name cannot change what runs.
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    Viewers().push_back(pid);
    return true;
}

}  // namespace

void SetHelpViewer(const std::string& command) {
    std::vector<std::string> words;
    std::istringstream in(command);
    // Splits at whitespace only; a blank command leaves no words and so turns the viewer off.
    for (std::string word; in >> word;) words.push_back(word);
    ViewerCommand() = std::move(words);
}

bool WinHelp(Window* window, const std::string& helpFile, unsigned command, unsigned long data) {
    (void)window;
    if (!ViewerCommand().empty()) {
        if (command == HELP_CONTEXT) return StartViewer(helpFile, data);
        return command == HELP_QUIT;
    }
    char line[64];
    if (command == HELP_CONTEXT) {
        std::snprintf(line, sizeof line, "HELP_CONTEXT %lu", data);
    } else if (command == HELP_QUIT) {
        std::snprintf(line, sizeof line, "HELP_QUIT");
    } else {
        std::snprintf(line, sizeof line, "command 0x%04X data %lu", command, data);
    }
    platform::kernel::OutputDebugString("WinHelp(" + helpFile + ", " + line + "): no help viewer on this host\n");
    // Closing a viewer that is not there succeeds; showing help cannot.
    return command == HELP_QUIT;
}

}  // namespace platform::gui
