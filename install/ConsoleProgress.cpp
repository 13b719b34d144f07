/*
 * Keeps one standard-error line up to date: the name and percentage are stored first, and Redraw
 * then rewrites the whole line from both.
 */
#include "install/ConsoleProgress.h"

#include "platform/gui/Backend.h"
#include "platform/kernel/Console.h"

namespace install {

namespace {

// A destination longer than this is shown by its end, which names the file.
constexpr std::size_t kMaxShownPath = 60;

}  // namespace

ConsoleProgress::ConsoleProgress(bool withPercent)
    : active_(platform::gui::CurrentBackend().Unattended() && platform::kernel::StandardErrorIsTerminal()),
      withPercent_(withPercent) {}

void ConsoleProgress::ShowFile(const std::string& destination) {
    // A path of 70 characters becomes "..." and its last 60, so 63 are shown.
    destination_ = destination.size() > kMaxShownPath ? "..." + destination.substr(destination.size() - kMaxShownPath)
                                                      : destination;
    Redraw();
}

void ConsoleProgress::ShowPercent(std::int32_t percent) {
    percent_ = percent;
    Redraw();
}

void ConsoleProgress::Redraw() {
    if (!active_) return;
    std::string line = "\rCopying ";
    if (withPercent_) line += std::to_string(percent_) + "% ";
    // The line began with a carriage return; the escape sequence erases to its end, so a shorter
    // name leaves no tail of a longer one.
    line += destination_ + "\x1b[K";
    platform::kernel::WriteStandardError(line);
    drawn_ = true;
}

void ConsoleProgress::End() {
    if (drawn_) platform::kernel::WriteStandardError("\n");
    drawn_ = false;
}

}  // namespace install
