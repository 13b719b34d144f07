// The user interface with the profiles started and an installation information profile on
// the media, as a script that opens the options dialog finds them.
#pragma once

#include "UiFixture.h"
#include "config/ConfigCommands.h"

#include <string>

namespace ui::testing {

class OptionsFixture : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        config::StartProfiles();
    }
    void TearDown() override {
        UiFixture::TearDown();
        config::StopProfiles();
    }

    void WriteInstallInfo(const std::string& text) {
        WriteFile(Media() / "instinfo.ini", text);
        config::SetInstallationInfo("D:\\instinfo.ini");
    }
};

}  // namespace ui::testing
