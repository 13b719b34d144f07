#include "install/CopyList.h"

#include "engine/Diagnostics.h"
#include "engine/FileFinder.h"
#include "engine/Path.h"
#include "engine/RunState.h"
#include "engine/VariableTable.h"
#include "install/BunchCopy.h"
#include "install/ConsoleProgress.h"
#include "install/CopyFilesDialog.h"
#include "install/CopyShare.h"
#include "install/DiskChanger.h"
#include "install/ExpandCopy.h"
#include "install/PlainCopy.h"
#include "install/SourceDiskDialog.h"
#include "platform/gui/Backend.h"
#include "platform/gui/Interrupt.h"
#include "platform/kernel/CharCase.h"
#include "platform/kernel/PathResolution.h"
#include "platform/kernel/System.h"
#include "platform/kernel/WinError.h"
#include "resources/ResourceIds.h"

#include <optional>
#include <utility>

#include <chrono>

namespace install {

namespace gui = platform::gui;
namespace kernel = platform::kernel;

namespace {

// How long one idle call may copy before the loop gets control back: well below a frame.
constexpr auto kSliceBudget = std::chrono::milliseconds(4);

std::unique_ptr<CopyMethod> CreateCopyMethod(const CopyEntry& entry) {
    switch (entry.kind) {
    case CopyKind::PlainFile: return std::make_unique<PlainCopy>();
    case CopyKind::BunchArchive: {
        auto method = std::make_unique<BunchCopy>();
        for (const std::string& member : entry.members) method->AddMember(member);
        return method;
    }
    case CopyKind::WindowsDiskFile: return std::make_unique<ExpandCopy>();
    }
    return nullptr;
}

// The search for one entry's source with the critical-error mode set, so that an empty
// drive gives an error code instead of a system dialog. A name without wildcards is looked
// up alone: listing a large source directory for every file made long runs slow.
std::uint32_t FindSource(const std::string& directory, const std::string& pattern, std::string& foundName,
                         std::optional<kernel::ResolvedPath>& found, kernel::DirectoryHandles& directories) {
    const std::uint32_t previous = kernel::SetErrorMode(kernel::SEM_FAILCRITICALERRORS);
    std::uint32_t result = 0;
    if (pattern.find_first_of("*?") == std::string::npos) {
        engine::Path path(directory);
        path.AppendComponent(pattern);
        auto resolved = engine::FileFinder::ResolveOne(path.Text(), 0, &directories);
        result = resolved.Error();
        if (resolved) found = std::move(*resolved);
        foundName = pattern;
    } else {
        engine::FileFinder finder(directory, pattern, 0);
        result = finder.FindFirst();
        if (result == 0) foundName = finder.FoundName();
    }
    kernel::SetErrorMode(previous);
    return result;
}

}  // namespace

CopyList::CopyList() = default;

CopyList::~CopyList() = default;

void CopyList::Append(std::unique_ptr<CopyEntry> entry, std::int64_t size) {
    entries.push_back(std::move(entry));
    totalBytes += size;
}

void CopyList::BeginRun() {
    engine::Path source(engine::Variables().GetVarById(resources::IDS_SRC_NAME));
    source.MakeAbsolute(0);
    sourceDir = source.Text();
    copyDialog = new CopyFilesDialog();  // deletes itself with its window
    if (totalBytes == 0) copyDialog->GetDlgItem(resources::IDC_THERMOMETER)->ShowWindow(gui::SW_HIDE);
    if (totalBytes != -1) {
        copyDialog->ShowWindow(gui::SW_SHOWNORMAL);
        console_ = std::make_unique<ConsoleProgress>(totalBytes != 0);
    }
}

int CopyList::Step() {
    engine::RunState* run = engine::CurrentRun();
    const auto start = std::chrono::steady_clock::now();
    while (StepOnce() == Slice::More) {
        if (run->currentProcess != this || run->exitRequested || gui::InterruptPending()) break;
        if (std::chrono::steady_clock::now() - start >= kSliceBudget) break;
    }
    return 1;
}

CopyList::Slice CopyList::StepOnce() {
    if (currentMethod == nullptr) {
        if (Advance() == 1) return Slice::More;
        FinishRun();
        return Slice::Finished;
    }
    AfterMethodStep(currentMethod->Step());
    return Slice::More;
}

void CopyList::AfterMethodStep(int more) {
    CopyMethod& method = *currentMethod;
    if (method.fileDone) {
        doneBytes += method.bytesCopied;
        engine::LogPrint("Copied %s to %s (%s bytes)\n",
                         {method.sourceName, method.destName, std::to_string(method.bytesCopied)});
        method.bytesCopied = 0;
        method.fileDone = false;
    }
    if (more != 0) {
        ShowProgress();
        return;
    }
    // A failed slice is never taken for success: the run ends with the method's message,
    // and the destination keeps its old content.
    if (method.errorId != 0) {
        if (console_) console_->End();
        method.ReportFailure();
    }
    currentMethod.reset();
    currentEntry.reset();
}

void CopyList::ShowProgress() {
    CopyMethod& method = *currentMethod;
    if (method.newFile) {
        method.newFile = false;
        if (copyDialog != nullptr) {
            copyDialog->SetDlgItemText(resources::IDC_FROM, method.sourceName);
            copyDialog->SetDlgItemText(resources::IDC_TO, method.destName);
        }
        if (console_) console_->ShowFile(method.destName);
    }
    if (totalBytes > 0 && copyDialog != nullptr) {
        const std::int32_t percent = CopyShare(method.bytesCopied + doneBytes, totalBytes);
        if (percent != lastPercent) {
            lastPercent = percent;
            copyDialog->SetPercent(percent);
            if (console_) console_->ShowPercent(percent);
        }
    }
}

int CopyList::Advance() {
    if (entries.empty()) return 0;
    std::string full;
    std::string chosenName;
    std::optional<kernel::ResolvedPath> resolvedSource;
    auto chosen = entries.end();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        engine::Path path((*it)->source);
        path.Qualify(sourceDir);
        engine::Path dir = path;
        std::string name;
        dir.StripComponents(1, &name);
        const bool wildcard = (*it)->kind == CopyKind::WindowsDiskFile && name.ends_with('_');
        const std::string pattern = wildcard ? name.substr(0, name.size() - 1) + "?" : name;
        std::string foundName;
        const std::uint32_t result = FindSource(dir.Text(), pattern, foundName, resolvedSource, directories_);
        if (result == 0) {
            if (wildcard) {
                path = dir;
                path.AppendComponent(foundName);
            }
            full = path.Text();
            chosenName = name;
            chosen = it;
            break;
        }
        // A missing directory, a drive that is not ready: this disk is not the one.
        if (result != kernel::ERROR_FILE_NOT_FOUND && result != kernel::ERROR_NO_MORE_FILES) break;
    }
    if (chosen == entries.end()) {
        AskForDisk();
        return 1;
    }
    diskAnswered = false;
    disksChanged = 0;
    currentEntry = std::move(*chosen);
    entries.erase(chosen);

    engine::Path dest(currentEntry->destination);
    dest.Qualify(engine::Variables().GetVarById(resources::IDS_DST_NAME));
    if (currentEntry->kind == CopyKind::PlainFile && dest.EndsWithSeparator()) dest.AppendComponent(chosenName);
    currentMethod = CreateCopyMethod(*currentEntry);
    // The source found is the one opened: it is not looked up a second time.
    currentMethod->resolvedSource = std::exchange(resolvedSource, std::nullopt);
    currentMethod->directories = &directories_;
    if (!currentMethod->Init(full, dest.Text())) {
        if (console_) console_->End();
        engine::ScriptError(resources::IDS_COPY_START_FAILED, {full, dest.Text()});
        currentMethod.reset();
        currentEntry.reset();
    }
    return 1;
}

void CopyList::AskForDisk() {
    // The question (or the line that ends the run) starts on a line of its own.
    if (console_) console_->End();
    directories_.Clear();
    CopyEntry& wanted = *entries.front();
    // Nobody is there to change the disk: asking again would repeat for ever.
    const auto changer = DiskChangerDrive(sourceDir);
    const bool changerMayHelp = changer && disksChanged + 1 < DiskChangerSize(*changer);
    if (diskAnswered && gui::CurrentBackend().Unattended() && !changerMayHelp) {
        const std::string where = sourceDir.empty() ? std::string("the current directory") : sourceDir;
        engine::FatalText("The disk \"%s\" is needed: %s was not found in %s",
                          {wanted.DiskName(), platform::kernel::CharUpper(wanted.source), where});
        return;
    }
    new SourceDiskDialog(*this, wanted);  // deletes itself with its window
}

void CopyList::FinishRun() {
    if (totalBytes > 0 && copyDialog != nullptr) {
        copyDialog->SetPercent(100);
        if (console_) console_->ShowPercent(100);
    }
    if (console_) console_->End();
    if (copyDialog != nullptr) copyDialog->DestroyWindow();
    engine::RunState* run = engine::CurrentRun();
    const bool current = run->currentProcess == this;
    // The only place a run is deleted: the run state owns the list it hands out, and a
    // list it no longer holds owns itself.
    std::unique_ptr<engine::Process> self =
        run->copyList.get() == this ? std::move(run->copyList) : std::unique_ptr<engine::Process>(this);
    if (current) run->currentProcess = nullptr;
    if (current || run->copyList == nullptr) ResetCopyList();
}

CopyList& CurrentCopyList() {
    engine::RunState* run = engine::CurrentRun();
    if (run->copyList == nullptr) ResetCopyList();
    return static_cast<CopyList&>(*run->copyList);
}

void ResetCopyList() { engine::CurrentRun()->copyList = std::make_unique<CopyList>(); }

}  // namespace install
