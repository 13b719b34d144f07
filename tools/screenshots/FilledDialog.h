// One dialog template opened the way the engine opens it, by its own class, and filled as
// the engine fills it: from the media's script and installation information and from the
// script variables.
#pragma once

#include "install/CopyEntry.h"
#include "install/CopyList.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/Window.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace screenshots {

// The share of the copy run the Copy Files dialog shows.
constexpr std::int32_t kCopyPercent = 40;

class FilledDialog {
public:
    // Opens the dialog, shown, over the engine's current dialog or its main window.
    explicit FilledDialog(const platform::gui::DialogTemplate& dialogTemplate);
    // Destroys the dialog's window; the engine waits for nothing afterwards.
    ~FilledDialog();
    FilledDialog(const FilledDialog&) = delete;
    FilledDialog& operator=(const FilledDialog&) = delete;

    // None when the dialog could not be made.
    platform::gui::Window* Window() const { return window_; }

private:
    void OpenScriptDialog(const std::string& arguments);
    void OpenCopyFiles();
    void OpenSourceDisk();

    platform::gui::Window* window_ = nullptr;
    // An options dialog sets VOL_NAME for itself; the value before it (none: not set).
    bool setsVolumeName_ = false;
    std::optional<std::string> givenVolumeName_;
    // A template without a class of its own.
    std::unique_ptr<platform::gui::Window> plain_;
    // The copy run and the file the Source Disk dialog asks for; it reads them until it goes.
    install::CopyList run_;
    install::CopyEntry missing_{install::CopyKind::PlainFile};
};

}  // namespace screenshots
