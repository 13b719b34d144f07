// The options dialog: the destination directory, the components of the installation
// information profile with their sizes, the space they need and the space the drive has.
#pragma once

#include "ui/InstallDialog.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

class ComponentOption;

class DestinationDirectories : public InstallDialog {
public:
    static const platform::gui::RuntimeClass classDestinationDirectories;
    const platform::gui::RuntimeClass* GetRuntimeClass() const override { return &classDestinationDirectories; }

    // The directory from DST, the free space, one check box per component of the
    // "<VOL_NAME>.opts" section, the help settings of "<VOL_NAME>.config", the total.
    bool InitControls() override;
    // A click on a component's check box updates the total before the command maps run.
    bool OnCommand(int id, int notifyCode) override;
    bool OnCmdMsg(int id, int notifyCode) override;

    // Kilobytes of the files and archives listed in the section, rounded up.
    static std::int64_t ComponentSizeK(const std::string& section);
    // The sum of the checked components, shown in the "required" label; the size labels
    // of unchecked components are greyed.
    void RecomputeRequired();

    // The free space of the drive typed, or of the Windows drive while none is typed.
    void OnDirChanged();
    // A relative directory becomes absolute on the Windows drive.
    void OnDirKillFocus();
    // The space warning, then the directory check; DST and the component variables are
    // set only when both pass.
    void OnAccept();

    std::int32_t shownDrive = -1;
    std::string volumeName;
    std::int64_t requiredK = 0;
    std::int32_t freeK = -1;
    int nextOptionId = 0;
    // Not owned: each deletes itself with its check box.
    std::vector<ComponentOption*> options;

private:
    void AddComponent(const std::string& key);
    void ReadConfig();
};

}  // namespace ui
