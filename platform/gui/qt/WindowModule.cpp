// The entry of the window's module: setup-engine loads it with dlopen when a run shows its
// window, so that a run without one never loads Qt (platform/host/WindowModule.h).
#include "platform/gui/qt/QtBackend.h"

extern "C" __attribute__((visibility("default"))) platform::gui::Backend* SetupCreateWindowBackend(int* argc,
                                                                                                   char** argv) {
    return platform::gui::CreateQtBackend(*argc, argv).release();
}
