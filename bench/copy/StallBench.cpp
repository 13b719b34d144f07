// copy_stall_bench: runs an installation script as setup-engine does, in the window
// backend, and reports the longest time the window's event loop went without handling
// events while the copy run was going.
#include "app/CommandTable.h"
#include "app/SetupSubsystems.h"
#include "bench/copy/LoopStallMonitor.h"
#include "engine/SetupApp.h"
#include "install/CopyList.h"
#include "platform/gui/qt/QtBackend.h"
#include "platform/host/Host.h"
#include "platform/host/SignalWatch.h"
#include "platform/host/WindowModule.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

constexpr char kUsage[] =
    "usage: copy_stall_bench --ui=gui [setup-engine options] [script] [/NAME:value ...]\n"
    "\n"
    "Runs the script exactly as setup-engine does, in the window backend (without a display:\n"
    "QT_QPA_PLATFORM=offscreen), with a 1 ms timer on the window's event loop. The gaps\n"
    "between its calls are the loop's stalls. Prints, after the run:\n"
    "  copy-run-ms          how long the copy runs took (docopies to their end)\n"
    "  longest-gap-ms       the longest gap touching a copy run, split into time on a\n"
    "                       processor and time waiting for one that others held\n"
    "  longest-own-gap-ms   the longest such gap without the waiting for a processor:\n"
    "                       what the program itself held the loop up for\n"
    "  p99-gap-ms           the 99th percentile of the gaps in the copy runs\n"
    "  run-longest-gap-ms   the longest gap of the whole run, start-up included\n"
    "and ends as setup-engine does, with its exit code.\n"
    "\n"
    "setup-engine options:\n";

constexpr auto kTimerInterval = std::chrono::milliseconds(1);

std::optional<std::string> CopyRunActivity() {
    engine::SetupApp* app = engine::SetupApp::Instance();
    auto* run = app ? dynamic_cast<install::CopyList*>(app->currentProcess) : nullptr;
    if (run == nullptr) return std::nullopt;
    if (run->currentMethod == nullptr) return std::string("choosing the next file");
    return "copying " + run->currentMethod->destName;
}

void PrintGap(const char* name, const bench::LoopGap& gap, double value) {
    std::printf("%s %.1f (wall %.1f, on a processor %.1f, waiting for one %.1f) during %s\n", name, value, gap.wallMs,
                gap.cpuMs, gap.runWaitMs, gap.during.c_str());
}

void PrintReport(const bench::StallReport& report) {
    std::printf("copy-run-ms %.1f (%zu timer calls)\n", report.phaseMs, report.phaseTicks);
    PrintGap("longest-gap-ms", report.phaseLongest, report.phaseLongest.wallMs);
    PrintGap("longest-own-gap-ms", report.phaseLongestOwn, report.phaseLongestOwn.OwnMs());
    std::printf("p99-gap-ms %.1f\n", report.phaseP99Ms);
    PrintGap("run-longest-gap-ms", report.runLongest, report.runLongest.wallMs);
}

}  // namespace

int main(int argc, char** argv) {
    using platform::host::HostOptionError;
    // As in setup-engine: a signal ends the timed run through its shut-down.
    platform::host::CatchEndingSignals();
    // The backend is linked in here, not loaded as setup-engine loads its module.
    platform::host::UseLinkedWindowBackend(&platform::gui::CreateQtBackend);
    const char* machineVariable = std::getenv("SETUP_MACHINE");
    platform::host::HostOptions options;
    std::unique_ptr<platform::host::Host> host;
    try {
        options = platform::host::ParseHostOptions(std::vector<std::string>(argv + 1, argv + argc),
                                                   machineVariable != nullptr ? machineVariable : "");
        if (options.help) {
            std::cout << kUsage << platform::host::HostUsage();
            return 0;
        }
        // The headless backend has no event loop of its own to measure.
        if (options.ui != platform::host::UiKind::Gui) throw HostOptionError("give --ui=gui");
        host = platform::host::StartHost(options, argc, argv);
    } catch (const HostOptionError& error) {
        std::cerr << "copy_stall_bench: " << error.what() << "\n";
        return 2;
    }
    if (QCoreApplication::instance() == nullptr) {
        std::cerr << "copy_stall_bench: this build has no window backend\n";
        return 2;
    }
    bench::StallReport report;
    int code = 0;
    {
        app::SetupSubsystems subsystems;
        engine::SetupApp application(options.scriptArguments, app::CommandTable(), subsystems);
        bench::LoopStallMonitor monitor(kTimerInterval, CopyRunActivity);
        code = application.Run();
        monitor.Stop();
        report = monitor.Report();
    }
    PrintReport(report);
    // The run ends as setup-engine's does (the journal closed, what the run wrote synced),
    // so that a timed run in the window pays what setup-engine's pays.
    return host->EndRun(code);
}
