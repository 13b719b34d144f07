/*
 * Runs the dialog in which the user picks the destination directory and the optional components.
 * InitControls builds one ComponentOption per key of the volume's .opts section in the install
 * profile and adds up the sizes. Afterwards, clicks on check boxes recompute requiredK, and edits
 * of the directory refresh freeK. OnAccept compares the two, checks the path and only then stores
 * the directory and the choices as variables, which is also where InitControls and AddComponent
 * read their starting values.
 */
#include "ui/DestinationDirectories.h"

#include "config/ProfileTable.h"
#include "engine/Diagnostics.h"
#include "engine/DiskQueries.h"
#include "engine/NextWord.h"
#include "engine/Path.h"
#include "engine/RunState.h"
#include "engine/StringTable.h"
#include "engine/VariableTable.h"
#include "platform/gui/Application.h"
#include "platform/gui/CommandMap.h"
#include "platform/gui/MessageBox.h"
#include "platform/kernel/CharCase.h"
#include "resources/ResourceIds.h"
#include "resources/Resources.h"
#include "ui/ComponentOption.h"
#include "ui/DialogWithHelp.h"
#include "ui/SetItemText.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace ui {

namespace gui = platform::gui;
namespace kernel = platform::kernel;

const gui::RuntimeClass DestinationDirectories::classDestinationDirectories = {
    "DestinationDirectories", sizeof(DestinationDirectories), &InstallDialog::classInstallDialog,
    &gui::CreateByName<DestinationDirectories>};

namespace {

const gui::ClassRegistration registration(DestinationDirectories::classDestinationDirectories);

constexpr gui::CommandEntry<DestinationDirectories> kCommandMap[] = {
    gui::OnCommandId(gui::IDOK, &DestinationDirectories::OnAccept),
    gui::OnNotify(gui::EN_CHANGE, resources::IDC_DIRECTORY, &DestinationDirectories::OnDirChanged),
    gui::OnNotify(gui::EN_KILLFOCUS, resources::IDC_DIRECTORY, &DestinationDirectories::OnDirKillFocus),
};

constexpr int kHelpContextSpaceWarning = 11;

// Looked up on each use and may be null; the two helpers below then return nothing, which leaves
// the dialog without components.
config::Profile* InstallInfo() { return config::Profiles().Find("instinfoini"); }

std::string InfoString(const std::string& section, const std::string& key) {
    config::Profile* info = InstallInfo();
    return info != nullptr ? info->GetString(section, key, "") : std::string();
}

std::vector<std::string> InfoKeys(const std::string& section) {
    config::Profile* info = InstallInfo();
    return info != nullptr ? info->ListKeys(section) : std::vector<std::string>();
}

// A byte count with the base-0 rules of the profile's numbers, but 64 bits wide, so that
// sizes past 2 GiB add up instead of saturating.
std::int64_t ByteCount(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 0); }

// The labels hold a 32-bit number; a count beyond shows the largest one.
std::int32_t Displayed(std::int64_t kilobytes) {
    // The cap comes before the cast, which would otherwise change the value of a larger count.
    return static_cast<std::int32_t>(std::min<std::int64_t>(kilobytes, std::numeric_limits<std::int32_t>::max()));
}

// Check boxes have every second id from IDC_OPTION1 on, with their size labels in between.
// Counting stops at the first gap, so the template must number them without holes.
int CountSlots(const gui::Window& dialog) {
    int slots = 0;
    while (dialog.GetDlgItem(resources::IDC_OPTION1 + 2 * slots) != nullptr) ++slots;
    return slots;
}

}  // namespace

bool DestinationDirectories::InitControls() {
    engine::VariableTable& variables = engine::Variables();
    SetDlgItemText(resources::IDC_DIRECTORY, variables.GetVarById(resources::IDS_DST_NAME));
    // Drive letters count from 1, so -1 makes the next call write the free space label even if the
    // drive was shown before.
    shownDrive = -1;
    OnDirChanged();
    // Must be set before the sections are read: AddComponent and ReadConfig build their section
    // names from it.
    volumeName = variables.GetVar("VOL_NAME");
    nextOptionId = resources::IDC_OPTION1;
    const std::vector<std::string> keys = InfoKeys(volumeName + ".opts");
    const int slots = CountSlots(*this);
    if (static_cast<int>(keys.size()) > slots) {
        // The template has no controls for the others; installing without them silently
        // would leave components out that the user never saw.
        engine::FatalText("The section [%s] lists %d components, but the dialog %s has room for %d.",
                          {volumeName + ".opts", static_cast<std::int32_t>(keys.size()), templateName, slots});
        return true;
    }
    for (const std::string& key : keys) AddComponent(key);
    ReadConfig();
    // Needs all components in place with their initial check marks, as it sums over them.
    RecomputeRequired();
    return true;
}

// The profile value reads caption, enabled, default: "Tools,1,yes" gives the caption Tools on an
// enabled, checked box. A value without a comma has no caption, so the box keeps the template's
// text.
void DestinationDirectories::AddComponent(const std::string& key) {
    engine::VariableTable& variables = engine::Variables();
    std::string value = InfoString(volumeName + ".opts", key);
    // Not deleted by this dialog: the object deletes itself when its check box is destroyed, and
    // options merely borrows the pointer.
    auto* option = new ComponentOption(*this, nextOptionId);
    // Attaches the object to the template's check box; the later calls on option act on that
    // window.
    option->SubclassDlgItem(nextOptionId, *this);
    options.push_back(option);
    option->componentName = key;
    option->sizeK = ComponentSizeK(key + ".files");
    SetItemTextById(*this, option->labelId, resources::IDS_SPACE, {Displayed(option->sizeK)});

    std::string caption;
    if (const std::size_t comma = value.find(','); comma != std::string::npos) {
        caption = value.substr(0, comma);
        value.erase(0, comma + 1);
    }
    const std::string enabled = engine::NextWord(value, ",");
    std::string current = variables.GetVar(key);
    const std::string defaultChoice = engine::NextWord(value, ",");
    // A variable that already has a value wins over the profile's default, so a choice stored by
    // OnAccept reappears when the dialog is opened again.
    if (current.empty()) current = defaultChoice;
    if (!caption.empty()) option->SetWindowText(caption);
    option->SetCheck(kernel::EqualsIgnoreCase(current, "yes") ? 1 : 0);
    // Just the exact word 0 disables the box. Its check mark still counts towards the required
    // space and is still stored on OK.
    if (enabled == "0") option->EnableWindow(false);
    option->ShowWindow(gui::SW_SHOW);
    if (gui::Window* label = GetDlgItem(option->labelId)) label->ShowWindow(gui::SW_SHOW);
    // Moves past the check box and its label; OnCommand uses the result as the upper bound of the
    // ids in use.
    nextOptionId += 2;
}

void DestinationDirectories::ReadConfig() {
    const std::string section = volumeName + ".config";
    for (const std::string& key : InfoKeys(section)) {
        std::string value = InfoString(section, key);
        const std::string first = engine::NextWord(value, " \t");
        // An empty entry leaves the earlier setting alone.
        if (first.empty()) continue;
        if (kernel::EqualsIgnoreCase(key, "HelpFile")) {
            engine::CurrentRun()->helpFile = first;
        } else if (kernel::EqualsIgnoreCase(key, "OptHelp")) {
            helpContext = static_cast<std::int32_t>(std::atol(first.c_str()));
        }
    }
}

// Each key of the section adds bytes from one of three places: "fudge" carries the number itself,
// a "bunch" has it as totalsize in a section named after the key, and other keys are looked up in
// [files]. A missing entry counts as 0.
std::int64_t DestinationDirectories::ComponentSizeK(const std::string& section) {
    std::int64_t total = 0;
    for (const std::string& key : InfoKeys(section)) {
        std::string type = InfoString(section, key);
        if (const std::size_t comma = type.find(','); comma != std::string::npos) type.resize(comma);
        if (key == "fudge") {
            total += ByteCount(type);
        } else if (type == "bunch") {
            total += ByteCount(InfoString(key, "totalsize"));
        } else {
            total += ByteCount(InfoString("files", key));
        }
    }
    // Rounds up once, on the sum: two files of 100 bytes need 1 K, and 1025 bytes need 2.
    return (total + 1023) / 1024;
}

void DestinationDirectories::RecomputeRequired() {
    // Summed from scratch rather than adjusted by the clicked component, so the total cannot drift
    // from the check marks.
    requiredK = 0;
    for (const ComponentOption* option : options) {
        const bool checked = option->GetCheck() != 0;
        if (checked) requiredK += option->sizeK;
        if (gui::Window* label = GetDlgItem(option->labelId)) label->EnableWindow(checked);
    }
    // The cap applies to the label alone; OnAccept compares the full requiredK.
    SetItemTextById(*this, resources::IDC_DISK_REQUIRED, resources::IDS_SPACE, {Displayed(requiredK)});
}

bool DestinationDirectories::OnCommand(int id, int notifyCode) {
    if (notifyCode == gui::BN_CLICKED && id >= resources::IDC_OPTION1 && id < nextOptionId) {
        RecomputeRequired();
        return true;
    }
    return InstallDialog::OnCommand(id, notifyCode);
}

bool DestinationDirectories::OnCmdMsg(int id, int notifyCode) {
    return gui::RouteCommand<DestinationDirectories>(*this, kCommandMap, id, notifyCode) ||
           InstallDialog::OnCmdMsg(id, notifyCode);
}

void DestinationDirectories::OnDirChanged() {
    std::string text = GetDlgItemText(resources::IDC_DIRECTORY);
    // Text without a drive, such as a relative path, is measured on the Windows directory's drive,
    // the same one OnDirKillFocus completes it with.
    if (text.size() < 2 || text[1] != ':') text = engine::Variables().GetVarById(resources::IDS_WINDIR_NAME);
    text = kernel::CharUpper(text);
    // A gives 1 and C gives 3; the upper-casing before makes c: and C: the same drive. Empty text
    // gives -64.
    const int drive = text.empty() ? -64 : static_cast<unsigned char>(text[0]) - 64;
    freeK = engine::FreeKilobytes(text);
    // freeK is already refreshed at this point, so OnAccept works with the latest figure although
    // the label is rewritten only when the drive changes.
    if (drive == shownDrive) return;
    if (freeK >= 0) {
        SetItemTextById(*this, resources::IDC_DISK_AVAILABLE, resources::IDS_DRIVE_SPACE, {text[0], freeK});
    } else {
        SetItemTextById(*this, resources::IDC_DISK_AVAILABLE, resources::IDS_INVALID_DRIVE);
    }
    shownDrive = drive;
}

void DestinationDirectories::OnDirKillFocus() {
    engine::Path path(GetDlgItemText(resources::IDC_DIRECTORY));
    // The root of the Windows drive is the base for completing what was typed.
    const std::string root =
        engine::Path(engine::Variables().GetVarById(resources::IDS_WINDIR_NAME)).SelectParts("d:\\");
    path.Qualify(root);
    SetDlgItemText(resources::IDC_DIRECTORY, path.Text());
}

void DestinationDirectories::OnAccept() {
    // A negative freeK means the space is unknown, so there is nothing to compare; the value -1 is
    // turned down further below.
    if (requiredK > freeK && freeK >= 0) {
        DialogWithHelp warning(resources::FindDialog(resources::IDD_SPACE_WARNING), this);
        warning.helpContext = kHelpContextSpaceWarning;
        // OK in the warning goes on despite the shortage; any other answer returns to the dialog
        // with nothing stored.
        if (warning.RunModal() != gui::IDOK) return;
    }
    const std::string text = GetDlgItemText(resources::IDC_DIRECTORY);
    engine::Path marker(text);
    // Probing a file inside the destination tests the whole path at once: if C:\APP is a file, it
    // lies in the middle of C:\APP\mvxinst.ini. A directory by the marker's name is refused too,
    // while one that does not exist yet passes.
    marker.AppendComponent("mvxinst.ini");
    const int status = marker.PathStatus();
    if (status == engine::PATH_FILE_IN_MIDDLE || status == engine::PATH_IS_DIRECTORY || freeK == -1) {
        // No caption of its own: the box shows the application's name, as a box without one does.
        gui::MessageBox(this, engine::LoadString(resources::IDS_CANNOT_CREATE_DESTINATION),
                        gui::Application::Current()->AppName(), gui::MB_OK);
        if (gui::Window* edit = GetDlgItem(resources::IDC_DIRECTORY)) {
            // Selects the whole text so that typing replaces the refused path.
            edit->SetSel(0, -1);
            edit->ScrollCaret();
            gui::SetFocus(edit);
        }
        return;
    }
    engine::VariableTable& variables = engine::Variables();
    // Reached only after the checks have passed, so a refused attempt leaves the variables as they
    // were. They are set before OnEndCommand ends the dialog.
    variables.SetVarById(resources::IDS_DST_NAME, text);
    for (const ComponentOption* option : options)
        variables.SetVar(option->componentName, option->GetCheck() ? "yes" : "no");
    OnEndCommand(gui::IDOK);
}

}  // namespace ui
