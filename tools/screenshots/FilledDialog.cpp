/*
 * Opens one dialog template by the route its name selects: a script command for the text,
 * destination and options dialogs, direct construction for the two copy dialogs, and a plain help
 * dialog for the rest. The constructor leaves the result in window_ and shows it. The destructor
 * closes the windows, clears the engine's current dialog and process, and restores VOL_NAME. Those
 * are shared by the whole engine, so one FilledDialog must be gone before the next is built.
 */
#include "tools/screenshots/FilledDialog.h"

#include "config/ProfileTable.h"
#include "engine/Path.h"
#include "engine/SetupApp.h"
#include "engine/Token.h"
#include "engine/VariableTable.h"
#include "install/CopyFilesDialog.h"
#include "install/SourceDiskDialog.h"
#include "platform/gui/Dialog.h"
#include "resources/ResourceIds.h"
#include "ui/DialogCommand.h"
#include "ui/DialogWithHelp.h"

#include <string>
#include <string_view>
#include <vector>

namespace screenshots {

namespace gui = platform::gui;

namespace {

constexpr std::string_view kOptionsSuffix = "_INSTALL_OPTIONS";

// Null when the profile is not found. InfoKeys and InfoString turn that into an empty result, so
// the functions below need no check.
config::Profile* InstallInfo() { return config::Profiles().Find("instinfoini"); }

std::vector<std::string> InfoKeys(const std::string& section) {
    config::Profile* info = InstallInfo();
    return info != nullptr ? info->ListKeys(section) : std::vector<std::string>();
}

std::string InfoString(const std::string& section, const std::string& key) {
    config::Profile* info = InstallInfo();
    return info != nullptr ? info->GetString(section, key, "") : std::string();
}

// The edition whose components the copy run copies: VOL_NAME when it is given, else the
// first edition the installation information describes.
std::string Edition() {
    const std::string given = engine::Variables().GetVar("VOL_NAME");
    if (!given.empty()) return given;
    // MINI is tried first, so it wins when both editions list components.
    for (const char* edition : {"MINI", "RETAIL"}) {
        if (!InfoKeys(std::string(edition) + ".opts").empty()) return edition;
    }
    return "MINI";
}

struct CopiedFile {
    std::string from;
    std::string to;
};

// The first plain file of the edition's first component, as the copy run names it.
CopiedFile FirstCopiedFile() {
    engine::VariableTable& variables = engine::Variables();
    const std::vector<std::string> components = InfoKeys(Edition() + ".opts");
    const std::string section = components.empty() ? std::string() : components.front() + ".files";
    for (const std::string& key : InfoKeys(section)) {
        const std::string value = InfoString(section, key);
        // Other entries, such as "bunch,%DST%" or a bare number, do not name a single file to
        // show.
        if (!value.starts_with("file,")) continue;
        engine::Path from(variables.GetVarById(resources::IDS_SRC_NAME));
        from.AppendComponent(key);
        // Position 5 is just past "file,": with DST as C:\MORVANE, "file,%DST%\readme.txt" becomes
        // C:\MORVANE\readme.txt.
        const std::string destination = variables.ExpandVars(value.substr(5));
        engine::Path to(destination);
        if (destination.ends_with('\\')) to.AppendComponent(engine::Path(key).SelectParts("nx"));
        return {from.Text(), to.Text()};
    }
    return {};
}

// The first file of the next disk: the one a copy run that began on the first disk asks for.
std::string FirstFileOfNextDisk() {
    const std::vector<std::string> files = InfoKeys("disks");
    if (files.empty()) return "readme.txt";
    const std::string firstDisk = InfoString("disks", files.front());
    for (const std::string& file : files) {
        if (InfoString("disks", file) != firstDisk) return file;
    }
    // With a single disk title no file differs, and the first one stands in so that the dialog
    // still names a file.
    return files.front();
}

}  // namespace

FilledDialog::FilledDialog(const gui::DialogTemplate& dialogTemplate) {
    const std::string name = gui::TemplateName(dialogTemplate);
    if (name.ends_with(kOptionsSuffix)) {
        // The script opens "%VOL_NAME%_INSTALL_OPTIONS": the template names the edition, for
        // this dialog only.
        engine::VariableTable& variables = engine::Variables();
        setsVolumeName_ = true;
        // The old value is copied rather than kept as a pointer, because the next statement
        // overwrites the variable.
        if (const std::string* given = variables.FindVar("VOL_NAME")) givenVolumeName_ = *given;
        // MINI_INSTALL_OPTIONS has 20 characters and the suffix 16, which leaves "MINI".
        variables.SetVar("VOL_NAME", name.substr(0, name.size() - kOptionsSuffix.size()));
        OpenScriptDialog("\"DestinationDirectories\" \"" + name + "\"");
    } else if (name == "WELCOME") {
        OpenScriptDialog("\"TextDialog\" \"WELCOME\" welcome");
    } else if (name == "INSTALL_COMPLETE") {
        OpenScriptDialog("\"TextDialog\" \"INSTALL_COMPLETE\" done");
    } else if (name == "CONFIRM_DEST") {
        OpenScriptDialog("\"ConfirmDestination\" \"CONFIRM_DEST\"");
    } else if (name == "PELIMAR_MAIL_DIR") {
        OpenScriptDialog("\"QuickInput\" \"PELIMAR_MAIL_DIR\" MAILDIR");
    } else if (name == "#" + std::to_string(resources::IDD_COPY_FILES)) {
        OpenCopyFiles();
    } else if (name == "#" + std::to_string(resources::IDD_SOURCE_DISK)) {
        OpenSourceDisk();
    } else {
        // The space warning, as the options dialog opens it, and any other template.
        auto dialog = std::make_unique<ui::DialogWithHelp>();
        // window_ only borrows the dialog. plain_ owns it whether or not Create succeeds, and
        // frees it after the destructor's body has destroyed the window.
        if (dialog->Create(dialogTemplate, engine::SetupApp::Instance()->MainWindow())) window_ = dialog.get();
        plain_ = std::move(dialog);
    }
    if (window_ != nullptr) window_->ShowWindow(gui::SW_SHOW);
}

FilledDialog::~FilledDialog() {
    engine::SetupApp* app = engine::SetupApp::Instance();
    // Script dialogs delete themselves with their windows; the copy dialog last, since the
    // Source Disk dialog stands over it.
    gui::Window* copyDialog = run_.copyDialog != window_ ? run_.copyDialog : nullptr;
    // When window_ is the copy dialog itself, copyDialog is null: destroying the window deletes
    // the object, so it must not be touched a second time.
    if (window_ != nullptr && window_->IsWindow()) window_->DestroyWindow();
    if (copyDialog != nullptr && copyDialog->IsWindow()) copyDialog->DestroyWindow();
    app->currentDialog = nullptr;
    // OpenSourceDisk points this at run_, a member that ends with this object.
    app->currentProcess = nullptr;
    // A value that was there before is put back; a variable that exists only because of this
    // dialog is removed; otherwise VOL_NAME was not touched.
    if (givenVolumeName_) {
        engine::Variables().SetVar("VOL_NAME", *givenVolumeName_);
    } else if (setsVolumeName_) {
        engine::Variables().RemoveVar("VOL_NAME");
    }
}

void FilledDialog::OpenScriptDialog(const std::string& arguments) {
    const engine::TokenList tokens = engine::TokenizeScriptLine(arguments);
    // The command returns no window. On success the dialog is found as the engine's current one;
    // on failure window_ stays null.
    if (!ui::DialogCommand(tokens.data()).IsNext()) return;
    window_ = engine::SetupApp::Instance()->currentDialog;
}

void FilledDialog::OpenCopyFiles() {
    auto* dialog = new install::CopyFilesDialog();  // deletes itself with its window
    run_.copyDialog = dialog;
    if (!dialog->IsWindow()) return;
    const CopiedFile file = FirstCopiedFile();
    dialog->SetDlgItemText(resources::IDC_FROM, file.from);
    dialog->SetDlgItemText(resources::IDC_TO, file.to);
    dialog->SetPercent(kCopyPercent);
    window_ = dialog;
}

void FilledDialog::OpenSourceDisk() {
    OpenCopyFiles();
    if (run_.copyDialog == nullptr || !run_.copyDialog->IsWindow()) return;
    run_.copyDialog->ShowWindow(gui::SW_SHOWNORMAL);
    engine::SetupApp::Instance()->currentProcess = &run_;
    missing_.source = FirstFileOfNextDisk();
    auto* dialog = new install::SourceDiskDialog(run_, missing_);  // deletes itself with its window
    // On failure window_ goes back to null instead of keeping the copy dialog, which would
    // otherwise be saved under the Source Disk template's name.
    window_ = dialog->IsWindow() ? dialog : nullptr;
}

}  // namespace screenshots
