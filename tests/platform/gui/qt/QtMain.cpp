// The Qt tests share one QApplication, owned by the backend that this main installs.
#include "platform/gui/qt/QtBackend.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display and makes no QApplication.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    auto backend = platform::gui::CreateQtBackend(argc, argv);
    platform::gui::InstallBackend(backend.get());
    const int result = RUN_ALL_TESTS();
    platform::gui::InstallBackend(nullptr);
    return result;
}
