// One component of the options dialog, attached to its check box: the component's name
// and size, with the id of the label that shows the size.
#pragma once

#include "platform/gui/Window.h"

#include <cstdint>
#include <string>

namespace ui {

class DestinationDirectories;

class ComponentOption : public platform::gui::Window {
public:
    ComponentOption(DestinationDirectories& dialog, int checkId) : dialog(dialog), checkId(checkId) {}

    // It lives exactly as long as its check box.
    void PostNcDestroy() override { delete this; }

    DestinationDirectories& dialog;
    const int checkId;
    const int labelId = checkId + 1;
    // Bytes of many files can pass 2 GiB; the kilobytes are kept wide as well.
    std::int64_t sizeK = 0;
    std::string componentName;
};

}  // namespace ui
